// The damaged inputs kept with the fuzz targets (fuzz/regressions), each read by the reader it
// once stopped: each gives its clear error, or a bounded result, and leaves what was loaded
// before in place. The fuzz targets run the same files under the sanitizers.

#include "engine/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/PictureGraphic.h"
#include "engine/Report.h"
#include "engine/TemplateFile.h"
#include "platform/Dialogs.h"
#include "platform/EmfCanvas.h"
#include "platform/EmfMetafile.h"
#include "platform/EmfPlayer.h"
#include "platform/Exception.h"
#include "platform/Streams.h"

#include "support/TemplateFixtures.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QByteArray Damaged(const char* folder, const char* file)
{
    QFile f(QStringLiteral(NB_DAMAGED_DIR "/%1/%2").arg(QLatin1String(folder), QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray GoodMetafile()
{
    TMetafile mf;
    mf.SetWidth(40);
    mf.SetHeight(30);
    {
        TMetafileCanvas c(mf);
        c.Rectangle(2, 2, 30, 20);
        c.TextOut(4, 4, QStringLiteral("buono"));
    }
    return mf.StoredData();
}

// What a reader made of a damaged file: its error (empty when it read), and whether what was
// loaded before is still there.
struct TOutcome {
    QString Error;
    bool KeptBefore = false;
    int Pages = -1; // output pages of a template that loaded and prepared
};

TOutcome ReadTemplate(const QByteArray& bytes)
{
    TScopedRecordingUserInterface ui;
    ResetEngineState();
    TnbReport report;
    report.ShowProgress = false;
    TOutcome outcome;
    if (!LoadTemplate(report, bytes)) {
        outcome.Error = ui.Ui.Messages.empty() ? QString() : ui.Ui.Messages.back().Text;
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

struct TDamagedRow {
    const char* File;
    TOutcome (*Read)(const QByteArray&);
    const char* Folder;
    const char* Error; // the message, whole
    int Pages;         // for a template that prepares: the pages built; -1 otherwise
};

} // namespace

TEST(DamagedFiles, EachGivesItsErrorOrABoundedResultAndKeepsWhatWasLoaded)
{
    StartEngineUnits();
    const TDamagedRow rows[] = {
        {"template-1.bin", ReadTemplate, "template", "TODO", -1},
        {"template-2.bin", ReadTemplate, "template", "TODO", -1},
        {"nbp-1.bin", ReadPrepared, "prepared", "TODO", -1},
        {"nbp-2.bin", ReadPrepared, "prepared", "TODO", -1},
        {"nbp-3.bin", ReadPrepared, "prepared", "TODO", -1},
        {"emf-1.bin", ReadMetafile, "metafile", "TODO", -1},
        {"emf-2.bin", ReadMetafile, "metafile", "TODO", -1},
        {"emf-3.bin", ReadMetafile, "metafile", "TODO", -1},
        {"pic-1.bin", ReadPicture, "picture", "TODO", -1},
        {"pic-2.bin", ReadPicture, "picture", "TODO", -1},
        {"pic-3.bin", ReadPicture, "picture", "TODO", -1},
    };
    for (const TDamagedRow& row : rows) {
        SCOPED_TRACE(row.File);
        const QByteArray bytes = Damaged(row.Folder, row.File);
        ASSERT_FALSE(bytes.isEmpty());
        const TOutcome outcome = row.Read(bytes);
        EXPECT_EQ(outcome.Error.toStdString(), row.Error);
        if (row.Read == ReadTemplate)
            EXPECT_EQ(outcome.Pages, row.Pages);
        else
            EXPECT_TRUE(outcome.KeptBefore);
    }
}
