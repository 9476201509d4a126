// The damaged inputs kept with the fuzz targets (fuzz/regressions), each read by the reader it
// once stopped: each gives its clear error, or a bounded result, and leaves what was loaded
// before in place. The fuzz targets run the same files under the sanitizers. The damaged
// templates hold barcode objects, so the table lives with the barcode unit's tests.

#include "barcode/CodeBarreView.h"
#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/PictureGraphic.h"
#include "engine/Report.h"
#include "engine/template/TemplateFile.h"
#include "platform/core/Application.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"
#include "platform/gui/Dialogs.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include "support/TemplateFixtures.h"

#include <QFile>
#include <QPainter>

#include <cstring>

#include <gtest/gtest.h>

namespace {

QByteArray Damaged(const char* folder, const char* file)
{
    QFile f(QStringLiteral(NB_DAMAGED_DIR "/%1/%2").arg(QLatin1String(folder), QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

const QByteArray& GoodMetafile()
{
    static const QByteArray bytes = [] {
        TMetafile mf;
        mf.SetWidth(40);
        mf.SetHeight(30);
        {
            TMetafileCanvas c(mf);
            c.Rectangle(2, 2, 30, 20);
            c.TextOut(4, 4, QStringLiteral("buono"));
        }
        return mf.StoredData();
    }();
    return bytes;
}

// What a reader made of a damaged file: its error (empty when it read), and whether what was
// loaded before is still there.
struct TOutcome {
    QString Error;
    bool KeptBefore = false;
    int Pages = -1; // output pages of a template that loaded and prepared
};

// The demonstration's window and table, which the damaged templates name.
class TDemoHost {
public:
    TDemoHost()
    {
        FForm.SetName(QStringLiteral("FormMain"));
        TScreen::Instance().AddForm(&FForm);
        auto* table = new TClientDataSet(&FForm);
        table->SetName(QStringLiteral("ClientDataSet"));
        for (const char* field : {"Cognome", "Nome", "CS", "BarCode"})
            table->FieldDefs().Add(QLatin1String(field), ftString, 20);
        table->FieldDefs().Add(QStringLiteral("Importo"), ftFloat, 0); // as the fuzz target's table
        table->CreateDataSet();
        for (const char* name : {"Bianchi", "Colombo"}) {
            table->Append();
            table->Fields(0)->SetAsString(QLatin1String(name));
            table->Fields(3)->SetAsString(QStringLiteral("800123456781"));
            table->Post();
        }
    }
    ~TDemoHost() { TScreen::Instance().Remove(&FForm); }

private:
    TComponent FForm;
};

TOutcome ReadTemplate(const QByteArray& bytes)
{
    TScopedRecordingUserInterface ui;
    TDemoHost host;
    ResetEngineState();
    TnbReport report;
    report.ShowProgress = false;
    TOutcome outcome;
    if (!LoadTemplate(report, bytes)) {
        for (const auto& m : ui.Ui.Messages)
            outcome.Error += (outcome.Error.isEmpty() ? QString() : QStringLiteral(" | ")) + m.Text;
        return outcome;
    }
    report.PrepareReport();
    outcome.Error = Engine().PreparationError;
    outcome.Pages = report.EMFPages->Count();
    ResetEngineState();
    return outcome;
}

TOutcome ReadPrepared(const QByteArray& bytes)
{
    TnbEMFPages pages(nullptr);
    TMemoryStream good;
    {
        TnbEMFPages source(nullptr);
        source.Items.push_back(std::make_unique<TnbOutputPage>());
        source.Items.back()->Metafile.SetData(GoodMetafile());
        source.SaveToStream(good);
    }
    good.SetPosition(0);
    pages.LoadFromStream(good);
    TOutcome outcome;
    TMemoryStream stream(bytes);
    try {
        pages.LoadFromStream(stream);
        QImage image(60, 80, QImage::Format_RGB32);
        QPainter painter(&image);
        for (const auto& page : pages.Items)
            PlayMetafile(page->Metafile, painter, QRectF(image.rect()));
    } catch (const Exception& e) {
        outcome.Error = e.Message();
    }
    outcome.KeptBefore = pages.Count() == 1 && pages.Pages(0).Metafile.Data() == GoodMetafile();
    return outcome;
}

TOutcome ReadMetafile(const QByteArray& bytes)
{
    TMetafile metafile;
    metafile.SetData(GoodMetafile());
    TOutcome outcome;
    try {
        metafile.SetData(bytes);
        QImage image(60, 80, QImage::Format_RGB32);
        QPainter painter(&image);
        PlayMetafile(metafile, painter, QRectF(image.rect()));
    } catch (const Exception& e) {
        outcome.Error = e.Message();
    }
    outcome.KeptBefore = metafile.Data() == GoodMetafile();
    return outcome;
}

// The first byte is the picture's format code, the rest its bytes.
TOutcome ReadPicture(const QByteArray& bytes)
{
    TOutcome outcome;
    std::unique_ptr<TGraphic> graphic = CreateGraphic(uint8_t(bytes.at(0)));
    if (!graphic)
        return outcome;
    const QByteArray good = uint8_t(bytes.at(0)) == gfMetafile ? GoodMetafile() : QByteArray();
    graphic->LoadFromBytes(good);
    try {
        graphic->LoadFromBytes(bytes.mid(1));
        QImage image(60, 80, QImage::Format_RGB32);
        QPainter painter(&image);
        graphic->Draw(painter, QRect(0, 0, 60, 80));
    } catch (const Exception& e) {
        outcome.Error = e.Message();
    }
    outcome.KeptBefore = graphic->Data() == good;
    return outcome;
}

// pic-1 with the bottom of its bounds put back in order, so that the header passes and its
// mirrored bitmap transfer, whose source rectangle is two thousand million rows tall, is played.
TOutcome ReadPictureWithBoundsMended(const QByteArray& bytes)
{
    QByteArray mended = bytes;
    const int32_t bottom = 1060;
    std::memcpy(mended.data() + 1 + 20, &bottom, 4);
    return ReadPicture(mended);
}

struct TDamagedRow {
    const char* File;
    TOutcome (*Read)(const QByteArray&);
    const char* Folder;
    QString Error;     // the message, whole; empty when the file reads
    int Pages;         // for a template that prepares: the pages built; -1 otherwise
};

} // namespace

TEST(DamagedFiles, EachGivesItsErrorOrABoundedResultAndKeepsWhatWasLoaded)
{
    StartEngineUnits();
    TUnits::Start({UnitNB_CBar()});
    const QString device = QStringLiteral("Metafile non valido: dispositivo di riferimento non valido");
    const QString frame = QStringLiteral("Metafile non valido: cornice non valida");
    const QString preparation = QStringLiteral("Si è verificato un errore durante la fase di preparazione\nErrore. ");
    const TDamagedRow rows[] = {
        {"template-1.bin", ReadTemplate, "template", TemplateDamagedMessage(), -1}, // no printable height
        {"template-2.bin", ReadTemplate, "template", QString(), 1},               // an empty text run
        {"nbp-1.bin", ReadPrepared, "prepared", device, -1},
        {"nbp-2.bin", ReadPrepared, "prepared", frame, -1},
        {"nbp-3.bin", ReadPrepared, "prepared", frame, -1},
        {"emf-1.bin", ReadMetafile, "metafile", frame, -1},
        {"emf-2.bin", ReadMetafile, "metafile", device, -1},
        {"emf-3.bin", ReadMetafile, "metafile", device, -1},
        {"pic-1.bin", ReadPicture, "picture", QStringLiteral("Metafile non valido: limiti non validi"), -1},
        {"pic-1.bin", ReadPictureWithBoundsMended, "picture", QString(), -1},
        {"pic-2.bin", ReadPicture, "picture", device, -1},
        {"pic-3.bin", ReadPicture, "picture", device, -1},
        // Text drawn very wide and flat (x scale 64 or 800 against y 0.08 or 1) is drawn from
        // its outlines, which Qt's glyph cache cannot take.
        {"emf-4.bin", ReadMetafile, "metafile", QString(), -1},
        {"emf-5.bin", ReadMetafile, "metafile", QString(), -1},
        {"nbp-4.bin", ReadPrepared, "prepared", QString(), -1},
        // A RESTOREDC of -2147483648 restores nothing.
        {"emf-6.bin", ReadMetafile, "metafile", QString(), -1},
        {"pic-4.bin", ReadPicture, "picture", QString(), -1},
        // A report dataset with no end under a band with nothing in it.
        {"template-3.bin", ReadTemplate, "template",
         preparation + QStringLiteral("Il nbDataset Clienti ha scorso più di 1000000 record senza stampare nulla\n"
                                      "Banda: Dati principali\nPagina: 1"),
         1},
        // A middle-aligned split text whose frame gap (65) exceeds its lines (15): the second
        // record's text goes on at the top of the second page.
        {"template-4.bin", ReadTemplate, "template", QString(), 2},
        {"template-5.bin", ReadTemplate, "template",
         preparation + QStringLiteral("Il nbDataset Righe di un livello di dettaglio scorre la stessa tabella "
                                      "(ClientDataSet) del nbDataset Clienti del livello superiore\n"
                                      "Banda: Dati dettagli\nPagina: 1"),
         1},
        // Text turned by 45 degrees and stretched 23,000 to 1 along a diagonal is drawn from its
        // outlines: the transform's rows are equally long, its stretches are not.
        {"emf-7.bin", ReadMetafile, "metafile", QString(), -1},
        {"nbp-5.bin", ReadPrepared, "prepared", QString(), -1},
        {"pic-5.bin", ReadPicture, "picture", QString(), -1},
        // 5,753 columns of no width on the page.
        {"template-6.bin", ReadTemplate, "template", TemplateDamagedMessage(), -1},
        // Two passes over a subreport whose report dataset never ends: the first pass stops, and
        // the final one does not start its pages again.
        {"template-7.bin", ReadTemplate, "template",
         preparation + QStringLiteral("Il nbDataset Righe di un sottoreport ha scorso più di 1000000 record\n"
                                      "Banda: Dati principali\nPagina: 1"),
         0},
        // A 55-byte bitmap declaring 5,000 x 5,000 pixels is refused as damaged.
        {"template-8.bin", ReadTemplate, "template", TemplateDamagedMessage(), -1},
        // A metafile whose frame declares 7,000 x 7,000, drawn stretched in a small object: each
        // record adds what the object shows, also over 15 records.
        {"template-9.bin", ReadTemplate, "template", QString(), 1},
        {"template-10.bin", ReadTemplate, "template", QString(), 1},
        // A letter no installed face holds, in a font 32,767 pixels high (and under 8 such
        // heights): its box is filled from its outline at the size shown.
        {"emf-8.bin", ReadMetafile, "metafile", QString(), -1},
        {"emf-9.bin", ReadMetafile, "metafile", QString(), -1},
        {"nbp-6.bin", ReadPrepared, "prepared", QString(), -1},
        {"pic-6.bin", ReadPicture, "picture", QString(), -1},
    };
    for (const TDamagedRow& row : rows) {
        SCOPED_TRACE(row.File);
        const QByteArray bytes = Damaged(row.Folder, row.File);
        ASSERT_FALSE(bytes.isEmpty());
        const TOutcome outcome = row.Read(bytes);
        EXPECT_EQ(outcome.Error.toStdString(), row.Error.toStdString());
        if (row.Read == ReadTemplate)
            EXPECT_EQ(outcome.Pages, row.Pages);
        else
            EXPECT_EQ(outcome.KeptBefore, !row.Error.isEmpty()) << "a refused file leaves what was there";
    }
}
