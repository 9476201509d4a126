// Writes the seed inputs of every fuzz target into the folder given on the command line, one
// subfolder per target, with the engine's own writers: a template with bands, text, a barcode and
// pictures over the host table; the prepared report it builds and its page metafiles; a drawn
// metafile; pictures of every format; a data packet; a form resource; expressions.

#include "fuzz/FuzzSupport.h"

#include "barcode/Barcode.h"
#include "barcode/CodeBarreView.h"
#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/data/Dataset.h"
#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/objects/PictureGraphic.h"
#include "engine/objects/PictureView.h"
#include "engine/Report.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"
#include "platform/data/DataPacket.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/core/Exception.h"
#include "platform/core/FormResource.h"
#include "platform/core/Streams.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

QDir gRoot;

void WriteSeed(const char* target, const QString& name, const QByteArray& bytes)
{
    gRoot.mkpath(QLatin1String(target));
    QFile file(gRoot.filePath(QLatin1String(target) + u'/' + name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Impossibile scrivere %1").arg(file.fileName()));
}

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage Swatch()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.setPixel(1, 1, qRgb(200, 30, 30));
    return image;
}

template <class T> T* Add(TnbReport& report, int type, int x, int y, int dx, int dy)
{
    auto* view = new T(&report);
    view->X = x;
    view->Y = y;
    view->DX = dx;
    view->DY = dy;
    if constexpr (std::is_same_v<T, TnbBandView>)
        view->FrameLines = uint16_t(type);
    report.Pages->Pages(0)->Objects.push_back(view);
    return view;
}

QByteArray DrawnMetafile()
{
    TMetafile metafile;
    metafile.SetWidth(120);
    metafile.SetHeight(80);
    {
        TMetafileCanvas canvas(metafile);
        canvas.Rectangle(2, 2, 118, 78);
        canvas.MoveTo(4, 70);
        canvas.LineTo(110, 10);
        canvas.Font.Escapement = 450;
        canvas.TextOut(10, 40, QStringLiteral("Ruotato"));
        canvas.Font.Escapement = 0;
        canvas.Font.Style = fsUnderline | fsStrikeOut | fsBold;
        const QRect clip(10, 10, 60, 20);
        canvas.ExtTextOut(10, 10, ETO_CLIPPED | ETO_OPAQUE, &clip, QStringLiteral("Tagliato è €"));
        canvas.SaveDC();
        canvas.IntersectClipRect(0, 0, 60, 40);
        canvas.StretchDraw(QRect(70, 40, 40, 30), Swatch());
        canvas.RestoreDC(-1);
        const QPoint triangle[] = {{5, 5}, {30, 5}, {15, 25}};
        canvas.Polygon(triangle);
    }
    return metafile.StoredData();
}

QByteArray BuildTemplate()
{
    TnbReport report;
    Engine().ActiveReport = &report;
    auto* clienti = new TnbDBDataSet(nullptr);
    clienti->SetName(QStringLiteral("Clienti"));
    clienti->SetDataSet(&Fuzz::Customers());
    report.Datasets.Add(QStringLiteral("Clienti"), clienti);

    Add<TnbBandView>(report, btReportTitle, 0, 20, 700, 40);
    Add<TnbMemoView>(report, 0, 20, 24, 400, 30)->Memo.SetText(QStringLiteral("Elenco clienti [PAGE#]"));
    Add<TnbBandView>(report, btPageHeader, 0, 70, 700, 20);
    Add<TnbMemoView>(report, 0, 20, 72, 200, 16)->Memo.SetText(QStringLiteral("Cognome"));
    auto* data = Add<TnbBandView>(report, btMasterData, 0, 100, 700, 60);
    data->FormatStr = QStringLiteral("Clienti");
    data->Flags = boStretched;
    auto* memo = Add<TnbMemoView>(report, 0, 20, 104, 200, 16);
    memo->Memo.SetText(QStringLiteral("[Cognome] [Nome]\r\n[Importo]"));
    memo->HighlightCondition = QStringLiteral("[Importo] > 100");
    memo->HighlightEnabled = 1;
    memo->FrameLines = 15;
    auto* picture = Add<TnbPictureView>(report, 0, 240, 104, 30, 20);
    picture->Picture = CreateGraphic(gfBitmap);
    picture->Picture->LoadFromBytes(Encoded(Swatch(), "BMP"));
    auto* barcode = Add<TnbCodeBarreView>(report, 0, 300, 104, 120, 40);
    barcode->Memo.SetText(QStringLiteral("800123456781"));
    barcode->Params.SetTyp(bcCodeEAN13);
    Add<TnbBandView>(report, btPageFooter, 0, 1000, 700, 20);
    Add<TnbMemoView>(report, 0, 20, 1002, 200, 16)->Memo.SetText(QStringLiteral("Pagina [PAGE#] di [TOTALPAGES]"));
    Add<TnbBandView>(report, btReportFooter, 0, 170, 700, 20);
    Add<TnbMemoView>(report, 0, 20, 172, 200, 16)->Memo.SetText(QStringLiteral("[SUM([Importo])]"));

    TMemoryStream stream;
    report.SaveToStream(stream);
    Engine().ActiveReport = nullptr;
    return stream.Data();
}

void WriteTemplateSeeds()
{
    const QByteArray nbf = BuildTemplate();
    WriteSeed("template", QStringLiteral("clienti.nbf"), nbf);
    {
        TnbReport empty;
        TMemoryStream stream;
        empty.SaveToStream(stream);
        WriteSeed("template", QStringLiteral("vuoto.nbf"), stream.Data());
    }

    TnbReport report;
    report.ShowProgress = false;
    TMemoryStream in(nbf);
    if (!report.LoadFromStream(in) || !report.PrepareReport())
        throw Exception(QStringLiteral("Il modello dei semi non si prepara: ") + Engine().PreparationError);
    TMemoryStream prepared;
    report.EMFPages->SaveToStream(prepared);
    WriteSeed("prepared", QStringLiteral("clienti.nbp"), prepared.Data());
    for (int i = 0; i < report.EMFPages->Count(); ++i)
        WriteSeed("metafile", QStringLiteral("pagina-%1.emf").arg(i + 1), report.EMFPages->Pages(i).MetafileData());
    ResetEngineState();
}

void WritePictureSeeds(const QByteArray& emf)
{
    const struct {
        const char* Name;
        uint8_t Format;
        QByteArray Bytes;
    } pictures[] = {
        {"bitmap.bin", gfBitmap, Encoded(Swatch(), "BMP")},
        {"metafile.bin", gfMetafile, emf},
        {"icona.bin", gfIcon, Encoded(Swatch(), "ICO")},
        {"jpeg.bin", gfJpeg, Encoded(Swatch(), "JPG")},
    };
    for (const auto& p : pictures)
        WriteSeed("picture", QLatin1String(p.Name), char(p.Format) + p.Bytes);
}

void WriteDataSeeds()
{
    TClientDataSet& table = Fuzz::Customers();
    WriteSeed("packet", QStringLiteral("clienti.xml"), table.XMLData());

    TComponent form;
    form.SetName(QStringLiteral("Form1"));
    auto* report = new TnbReport(&form);
    report->SetName(QStringLiteral("nbReport1"));
    auto* copy = new TClientDataSet(&form);
    copy->SetName(QStringLiteral("ClientDataSet"));
    copy->SetXMLData(table.XMLData());
    TMemoryStream resource;
    WriteComponentResource(resource, form);
    WriteSeed("form", QStringLiteral("finestra.bin"), resource.Data());

    const char* expressions[] = {
        "1 + 2 * 3",
        "IIF([Importo] > 100, 'alto', 'basso')",
        "UPPER(COPY('abcdef', 2, 3)) + STR(PI)",
        "FORMATFLOAT('#,##0.00', 1234.5)",
        "DATE + 1",
        "[FormMain.ClientDataSet.\"Cognome\"]",
    };
    int n = 0;
    for (const char* text : expressions)
        WriteSeed("expr", QStringLiteral("espressione-%1.txt").arg(++n), QByteArray(text));
}

} // namespace

int main(int argc, char** argv)
{
    Fuzz::Start();
    gRoot = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    try {
        WriteTemplateSeeds();
        const QByteArray emf = DrawnMetafile();
        WriteSeed("metafile", QStringLiteral("disegno.emf"), emf);
        WritePictureSeeds(emf);
        WriteDataSeeds();
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
