// Writes the seed inputs of every fuzz target into the folder given on the command line, one
// subfolder per target, with the engine's own writers: templates over the host table (bands, text,
// a barcode and pictures; groups, details and columns; two passes with a subreport and a cross
// table; a band split over many pages; pictures of every format and barcodes of many kinds); the
// prepared reports they build and their page metafiles; both again for the round trip; a drawn
// metafile; pictures of every format; a data packet; a form resource; expressions; varied choices
// for the report built in code.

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
#include "engine/objects/SubReportView.h"
#include "engine/data/Values.h"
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

// The folder under which each target gets its own subfolder; main sets it before any seed is
// written.
QDir gRoot;

// Creates the target's subfolder when it is missing, then writes the file, replacing any older
// one. A failed open or a short write throws, which main reports by ending with 1.
void WriteSeed(const char* target, const QString& name, const QByteArray& bytes)
{
    gRoot.mkpath(QLatin1String(target));
    QFile file(gRoot.filePath(QLatin1String(target) + u'/' + name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Impossibile scrivere %1").arg(file.fileName()));
}

// Encodes the image in the named Qt format into memory through a buffer, giving the same bytes a
// picture file of that format would hold.
QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 6 by 4 dark green image with one red pixel at (1, 1), so every encoder has two colours to
// store.
QImage Swatch()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.setPixel(1, 1, qRgb(200, 30, 30));
    return image;
}

// Makes a view owned by the report, places it at (x, y) with size dx by dy, and appends it to the
// objects of the given page, which must already exist. Only band views use type, storing it in
// FrameLines; every other view ignores it.
template <class T> T* AddTo(TnbReport& report, int page, int type, int x, int y, int dx, int dy)
{
    auto* view = new T(&report);
    view->X = x;
    view->Y = y;
    view->DX = dx;
    view->DY = dy;
    if constexpr (std::is_same_v<T, TnbBandView>)
        view->FrameLines = uint16_t(type);
    report.Pages->Pages(page)->Objects.push_back(view);
    return view;
}

// Same as AddTo, on the first page.
template <class T> T* Add(TnbReport& report, int type, int x, int y, int dx, int dy)
{
    return AddTo<T>(report, 0, type, x, y, dx, dy);
}

// A text view 16 units high whose memo holds the given text.
TnbMemoView* AddText(TnbReport& report, int page, int x, int y, int dx, const QString& text)
{
    auto* memo = AddTo<TnbMemoView>(report, page, 0, x, y, dx, 16);
    memo->Memo.SetText(text);
    return memo;
}

// A band that starts at x 0 and is 700 wide. formatStr names the dataset of a data band or, for
// the group header below, the grouping expression.
TnbBandView* AddBand(TnbReport& report, int page, int type, int y, int height, const QString& formatStr = {},
                     uint16_t flags = 0)
{
    auto* band = AddTo<TnbBandView>(report, page, type, 0, y, 700, height);
    band->FormatStr = formatStr;
    band->Flags = flags;
    return band;
}

// A dataset of the report's own that runs count records; the host table is the only one there is.
void AddCountedDataset(TnbReport& report, const QString& name, int count)
{
    // The dataset has no owning component, so the report's Datasets list is what holds it under
    // the given name.
    auto* dataset = new TnbDataset(nullptr);
    dataset->SetName(name);
    dataset->RangeEnd = reCount;
    dataset->RangeEndCount = count;
    report.Datasets.Add(name, dataset);
}

void AddCustomers(TnbReport& report)
{
    // Wraps the host table under the name Clienti, so a data band whose FormatStr is "Clienti"
    // walks the host table's four rows.
    auto* clienti = new TnbDBDataSet(nullptr);
    clienti->SetName(QStringLiteral("Clienti"));
    clienti->SetDataSet(&Fuzz::Customers());
    report.Datasets.Add(QStringLiteral("Clienti"), clienti);
}

QByteArray Saved(TnbReport& report)
{
    // Serialises the whole template into memory; these are the bytes written as the .nbf seeds.
    TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Data();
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
        // Escapement is in tenths of a degree, so 450 draws the text at 45 degrees; it goes back
        // to 0 before the next text.
        canvas.Font.Escapement = 450;
        canvas.TextOut(10, 40, QStringLiteral("Ruotato"));
        canvas.Font.Escapement = 0;
        canvas.Font.Style = fsUnderline | fsStrikeOut | fsBold;
        const QRect clip(10, 10, 60, 20);
        // ETO_CLIPPED together with ETO_OPAQUE fills the 60 by 20 rectangle at (10, 10) and clips
        // to it. The text includes non-ASCII characters.
        canvas.ExtTextOut(10, 10, ETO_CLIPPED | ETO_OPAQUE, &clip, QStringLiteral("Tagliato è €"));
        // The clip is set between SaveDC and RestoreDC(-1), which goes back to the latest saved
        // state, so the polygon after it is drawn without that clip.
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
    // The local report is active while views are added and saved, and it is cleared again before
    // the report goes out of scope, so no pointer to it stays in the engine.
    Engine().ActiveReport = &report;
    AddCustomers(report);

    // Each band is followed by the views inside its vertical range; for example, the title spans y
    // 20 to 60 and its text starts at y 24.
    Add<TnbBandView>(report, btReportTitle, 0, 20, 700, 40);
    Add<TnbMemoView>(report, 0, 20, 24, 400, 30)->Memo.SetText(QStringLiteral("Elenco clienti [PAGE#]"));
    Add<TnbBandView>(report, btPageHeader, 0, 70, 700, 20);
    Add<TnbMemoView>(report, 0, 20, 72, 200, 16)->Memo.SetText(QStringLiteral("Cognome"));
    auto* data = Add<TnbBandView>(report, btMasterData, 0, 100, 700, 60);
    data->FormatStr = QStringLiteral("Clienti");
    data->Flags = boStretched;
    auto* memo = Add<TnbMemoView>(report, 0, 20, 104, 200, 16);
    memo->Memo.SetText(QStringLiteral("[Cognome] [Nome]\r\n[Importo]"));
    // Of the four rows, only Bianchi's 120.5 is above 100, so only that record is highlighted;
    // Ferrari's 99 falls just short.
    memo->HighlightCondition = QStringLiteral("[Importo] > 100");
    memo->HighlightEnabled = 1;
    memo->FrameLines = 15;
    auto* picture = Add<TnbPictureView>(report, 0, 240, 104, 30, 20);
    picture->Picture = CreateGraphic(gfBitmap);
    picture->Picture->LoadFromBytes(Encoded(Swatch(), "BMP"));
    auto* barcode = Add<TnbCodeBarreView>(report, 0, 300, 104, 120, 40);
    barcode->Memo.SetText(QStringLiteral("800123456781"));
    barcode->Params.SetTyp(bcCodeEAN13);
    // The page footer sits at y 1000, below every other band, while the report footer at y 170
    // comes right after the data band's range of 100 to 160.
    Add<TnbBandView>(report, btPageFooter, 0, 1000, 700, 20);
    Add<TnbMemoView>(report, 0, 20, 1002, 200, 16)->Memo.SetText(QStringLiteral("Pagina [PAGE#] di [TOTALPAGES]"));
    Add<TnbBandView>(report, btReportFooter, 0, 170, 700, 20);
    Add<TnbMemoView>(report, 0, 20, 172, 200, 16)->Memo.SetText(QStringLiteral("[SUM([Importo])]"));

    const QByteArray bytes = Saved(report);
    Engine().ActiveReport = nullptr;
    return bytes;
}

// A picture and a text bound to the host table's BLOB field Foto; the fuzz target gives the
// field the bytes that follow the template.
QByteArray BuildBlobTemplate()
{
    TnbReport report;
    Engine().ActiveReport = &report;
    AddCustomers(report);
    // One value entry named Foto, of kind 1, binds the host table's Foto field through the
    // qualified name that TFuzzHost's registered window makes reachable.
    TnbValues& values = *report.Values;
    const int entry = values.AddEntry();
    values.NameList.SetString(entry, QStringLiteral("Foto"));
    values.Items(entry)->Kind = 1;
    values.Items(entry)->DataSetName = QStringLiteral("FormMain.ClientDataSet");
    values.Items(entry)->FieldName = QStringLiteral("Foto");
    report.Variables.Add(QStringLiteral("Clienti"));
    report.Variables.Add(QStringLiteral(" Foto"));
    AddBand(report, 0, btMasterData, 100, 60, QStringLiteral("Clienti"));
    auto* picture = Add<TnbPictureView>(report, 0, 20, 104, 40, 30);
    picture->Memo.SetText(QStringLiteral("[Foto]"));
    // A second picture, centred with poCenter, reads the same field, so both plain and centred
    // drawing receive the input bytes.
    auto* own = Add<TnbPictureView>(report, 0, 80, 104, 40, 30);
    own->Memo.SetText(QStringLiteral("[Foto]"));
    own->Flags = poCenter;
    // The text prints the BLOB field as well, so the field's bytes also pass through text output.
    AddText(report, 0, 140, 104, 300, QStringLiteral("[Cognome] [Foto]"));
    const QByteArray bytes = Saved(report);
    Engine().ActiveReport = nullptr;
    return bytes;
}

// Groups by the surname's initial with their footers, a detail level with header and footer
// under each customer, totals, two columns, page header and footer, and a forced new page.
QByteArray BuildGroupsTemplate()
{
    TnbReport report;
    Engine().ActiveReport = &report;
    AddCustomers(report);
    // Gives each customer two records in the detail band.
    AddCountedDataset(report, QStringLiteral("Righe"), 2);
    // Two columns 12 units apart, so the column header, the column footer and [COLUMN#] all come
    // into play.
    report.Pages->Pages(0)->ColumnCount = 2;
    report.Pages->Pages(0)->ColumnGap = 12;
    AddBand(report, 0, btPageHeader, 20, 20);
    AddText(report, 0, 20, 22, 200, QStringLiteral("Clienti per iniziale, colonna [COLUMN#]"));
    AddBand(report, 0, btColumnHeader, 50, 20);
    AddText(report, 0, 20, 52, 200, QStringLiteral("Cognome e importo"));
    // The four surnames start with B, C, E and F, so every record opens a group of its own; each
    // of these group headers carries boForceNewPage.
    AddBand(report, 0, btGroupHeader, 80, 20, QStringLiteral("COPY([Cognome], 1, 1)"), boForceNewPage);
    AddText(report, 0, 20, 82, 200, QStringLiteral("Iniziale [COPY([Cognome], 1, 1)]"));
    AddBand(report, 0, btMasterData, 110, 20, QStringLiteral("Clienti"), boStretched | boPrintIfDetailEmpty);
    AddText(report, 0, 20, 112, 300, QStringLiteral("[LINE#]. [Cognome] [FORMATFLOAT('#,##0.00', [Importo])]"));
    AddBand(report, 0, btDetailHeader, 140, 20);
    AddText(report, 0, 40, 142, 200, QStringLiteral("Righe di [FormMain.ClientDataSet.Cognome]"));
    AddBand(report, 0, btDetailData, 170, 20, QStringLiteral("Righe"));
    AddText(report, 0, 40, 172, 200, QStringLiteral("riga [LINE#] di [FormMain.ClientDataSet.Nome]"));
    AddBand(report, 0, btDetailFooter, 200, 20);
    // The footer sets COUNT() against a count over the host table, which it names through the
    // window.
    AddText(report, 0, 40, 202, 200, QStringLiteral("Righe: [COUNT()] di [COUNT(FormMain.ClientDataSet)]"));
    AddBand(report, 0, btGroupFooter, 230, 20);
    AddText(report, 0, 20, 232, 300, QStringLiteral("Totale gruppo [SUM([Importo])] media [AVG([Importo])]"));
    AddBand(report, 0, btMasterFooter, 260, 20);
    AddText(report, 0, 20, 262, 300, QStringLiteral("Minimo [MIN([Importo])] massimo [MAX([Importo])]"));
    AddBand(report, 0, btColumnFooter, 290, 20);
    AddText(report, 0, 20, 292, 200, QStringLiteral("Fine colonna"));
    AddBand(report, 0, btPageFooter, 1000, 20);
    AddText(report, 0, 20, 1002, 200, QStringLiteral("Pagina [PAGE#]"));
    const QByteArray bytes = Saved(report);
    Engine().ActiveReport = nullptr;
    return bytes;
}

// Two passes, a subreport of its own list beside each customer, and a cross table whose columns
// are the records of a counted dataset, with header and footer strips.
QByteArray BuildSubreportAndCrossTableTemplate()
{
    TnbReport report;
    Engine().ActiveReport = &report;
    report.TwoPass = -1;
    AddCustomers(report);
    // Voci runs 3 records inside the subreport; Mesi runs 4, one for each cross-table column.
    AddCountedDataset(report, QStringLiteral("Voci"), 3);
    AddCountedDataset(report, QStringLiteral("Mesi"), 4);
    // Adds page 1 before anything is placed on it, since AddTo reaches pages by index and the
    // subreport's PageIndex of 1 points to it.
    report.Pages->Add();
    AddBand(report, 0, btReportTitle, 20, 20);
    AddText(report, 0, 20, 22, 300, QStringLiteral("Pagina [PAGE#] di [TOTALPAGES]"));
    AddBand(report, 0, btMasterData, 60, 60, QStringLiteral("Clienti"));
    // The cells of the cross table's strips.
    auto* cognome = AddText(report, 0, 20, 62, 90, QStringLiteral("[FormMain.ClientDataSet.Cognome]"));
    cognome->FrameLines = flAll;
    AddText(report, 0, 130, 62, 90, QStringLiteral("mese [COLUMN#]"));
    AddText(report, 0, 330, 62, 90, QStringLiteral("fine riga"));
    AddText(report, 0, 440, 62, 200, QStringLiteral("[Cognome] [SUM([Importo])]"));
    // The subreport sits at x 440, below the customer's total text, and shows page 1.
    auto* sub = AddTo<TnbSubReportView>(report, 0, 0, 440, 80, 200, 30);
    sub->PageIndex = 1;
    // The strips lie at y 40: a header 120 wide from x 0, a 100-wide data strip from x 120 whose
    // dataset is Mesi, and a footer from x 320. The texts at x 20, 130 and 330 fall into these
    // three strips.
    AddTo<TnbBandView>(report, 0, btTableHeader, 0, 40, 120, 10);
    auto* columns = AddTo<TnbBandView>(report, 0, btTableData, 120, 40, 100, 10);
    columns->FormatStr = QStringLiteral("Mesi");
    AddTo<TnbBandView>(report, 0, btTableFooter, 320, 40, 100, 10);
    AddBand(report, 0, btReportFooter, 140, 20);
    AddText(report, 0, 20, 142, 300, QStringLiteral("Fine [DATE]"));
    // The page the subreport shows.
    AddBand(report, 1, btMasterHeader, 20, 20);
    AddText(report, 1, 0, 22, 150, QStringLiteral("Voci di [FormMain.ClientDataSet.Cognome]"));
    AddBand(report, 1, btMasterData, 50, 20, QStringLiteral("Voci"));
    AddText(report, 1, 0, 52, 150, QStringLiteral("voce [LINE#]"));
    const QByteArray bytes = Saved(report);
    Engine().ActiveReport = nullptr;
    return bytes;
}

// A title that may split, holding a word-wrapped text far taller than a page.
QByteArray BuildSplitTemplate()
{
    TnbReport report;
    Engine().ActiveReport = &report;
    // A title 3000 high, three times the page footer's y of 1000, that is allowed to stretch and
    // split.
    AddBand(report, 0, btReportTitle, 20, 3000, {}, boStretched | boMaySplit);
    QStringList lines;
    // 240 lines joined with CR LF give the 2900-high word-wrapped text far more than one page of
    // content.
    for (int i = 1; i <= 240; ++i)
        lines << QStringLiteral("Riga %1 di un testo che continua sulle pagine seguenti").arg(i);
    auto* text = AddText(report, 0, 20, 22, 300, lines.join(QStringLiteral("\r\n")));
    text->DY = 2900;
    text->Flags = flStretched | flWordWrap;
    AddBand(report, 0, btPageFooter, 1000, 20);
    AddText(report, 0, 20, 1002, 200, QStringLiteral("Pagina [PAGE#]"));
    const QByteArray bytes = Saved(report);
    Engine().ActiveReport = nullptr;
    return bytes;
}

// Pictures of every format, stretched, centred and plain, and barcodes of many symbologies.
QByteArray BuildPicturesTemplate(const QByteArray& emf)
{
    TnbReport report;
    Engine().ActiveReport = &report;
    AddBand(report, 0, btReportTitle, 20, 400);
    const struct {
        uint8_t Format;
        QByteArray Bytes;
    } pictures[] = {
        {gfBitmap, Encoded(Swatch(), "BMP")},
        {gfMetafile, emf},
        {gfIcon, Encoded(Swatch(), "ICO")},
        {gfJpeg, Encoded(Swatch(), "JPG")},
    };
    // x takes the values 20, 100, 180 and 260, so x / 80 % 3 gives 0, 1, 2 and 0 for the four
    // pictures.
    int x = 20;
    for (const auto& p : pictures) {
        auto* picture = AddTo<TnbPictureView>(report, 0, 0, x, 30, 60, 40);
        picture->Picture = CreateGraphic(p.Format);
        picture->Picture->LoadFromBytes(p.Bytes);
        picture->Flags = uint16_t(x / 80 % 3); // plain, stretched, centred
        x += 80;
    }
    const struct {
        TBarcodeType Type;
        const char* Data;
    } barcodes[] = {
        {bcCode_2_5_interleaved, "12345670"}, {bcCode39, "NIMBO-39"},      {bcCode39Extended, "Nimbo+39"},
        {bcCode128A, "NIMBO128"},             {bcCode128B, "Nimbo 128"},    {bcCode128C, "12345678"},
        {bcCode93, "NIMBO93"},                {bcCodeMSI, "123456"},        {bcCodePostNet, "12345"},
        {bcCodeCodabar, "A1234B"},            {bcCodeEAN8, "1234567"},      {bcCodeEAN13, "800123456781"},
        {bcCodeUPC_A, "01234567890"},         {bcCodeUPC_E0, "0123456"},    {bcCodeUPC_Supp5, "12345"},
        {bcCode93Extended, "Nimbo 93"},
    };
    int i = 0;
    for (const auto& b : barcodes) {
        // Four barcodes per row, 170 apart, each row 70 lower than the last. The sixteenth, with i
        // at 15, lands at (530, 300), inside the 400-high title band that starts at y 20.
        auto* barcode = AddTo<TnbCodeBarreView>(report, 0, 0, 20 + (i % 4) * 170, 90 + (i / 4) * 70, 150, 50);
        barcode->Memo.SetText(u'\'' + QLatin1String(b.Data) + u'\''); // a text constant
        barcode->Params.SetTyp(b.Type);
        ++i;
    }
    const QByteArray bytes = Saved(report);
    Engine().ActiveReport = nullptr;
    return bytes;
}

// The prepared pages of a template seed, and their metafiles.
void WritePreparedSeeds(const QString& name, const QByteArray& nbf)
{
    TnbReport report;
    report.ShowProgress = false;
    TMemoryStream in(nbf);
    // Loads the template from its saved bytes rather than reusing the built report, so the
    // prepared seeds come from the template seed itself. A failed load, a failed preparation or a
    // recorded preparation error each stop the run.
    if (!report.LoadFromStream(in) || !report.PrepareReport() || Engine().PreparationFailed)
        throw Exception(QStringLiteral("Il modello dei semi %1 non si prepara: %2").arg(name, Engine().PreparationError));
    TMemoryStream prepared;
    report.EMFPages->SaveToStream(prepared);
    WriteSeed("prepared", name + QStringLiteral(".nbp"), prepared.Data());
    // The prepared pages go into roundtrip behind a leading byte of 1, while the template seeds in
    // that folder get a leading 0.
    WriteSeed("roundtrip", name + QStringLiteral("-preparato.bin"), char(1) + prepared.Data());
    // The first pages only: the metafile target reads one page at a time.
    for (int i = 0; i < report.EMFPages->Count() && i < 3; ++i)
        WriteSeed("metafile", QStringLiteral("%1-pagina-%2.emf").arg(name).arg(i + 1),
                  report.EMFPages->Pages(i).MetafileData());
    // Resets the engine's state so the next template is prepared from a fresh start.
    ResetEngineState();
}

void WriteTemplateSeeds(const QByteArray& emf)
{
    // All templates are built before any is written. Each one is then written as a template, as a
    // round-trip seed and as its prepared seeds.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } templates[] = {
        {"clienti", BuildTemplate()},
        {"gruppi", BuildGroupsTemplate()},
        {"sottoreport", BuildSubreportAndCrossTableTemplate()},
        {"lungo", BuildSplitTemplate()},
        {"immagini", BuildPicturesTemplate(emf)},
    };
    for (const auto& t : templates) {
        const QString name = QLatin1String(t.Name);
        WriteSeed("template", name + QStringLiteral(".nbf"), t.Bytes);
        WriteSeed("roundtrip", name + QStringLiteral("-modello.bin"), char(0) + t.Bytes);
        WritePreparedSeeds(name, t.Bytes);
    }
    // A template with nothing in it, written without being prepared.
    TnbReport empty;
    WriteSeed("template", QStringLiteral("vuoto.nbf"), Saved(empty));
    // The bytes after a template are the pictures of the host table's BLOB field.
    const QByteArray blob = BuildBlobTemplate();
    // Each blob seed is the same template with a different picture appended: a bitmap or JPEG of
    // the swatch, or the drawn metafile.
    WriteSeed("template", QStringLiteral("blob-bitmap.nbf"), blob + Encoded(Swatch(), "BMP"));
    WriteSeed("template", QStringLiteral("blob-jpeg.nbf"), blob + Encoded(Swatch(), "JPG"));
    WriteSeed("template", QStringLiteral("blob-metafile.nbf"), blob + emf);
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
    // The host table's data packet as XML; its four rows carry an empty Foto field, since
    // FillPictures is never called here.
    WriteSeed("packet", QStringLiteral("clienti.xml"), table.XMLData());

    // A window named Form1 owning nbReport1 and a ClientDataSet loaded from the same packet, with
    // the component names the form target gives its own components.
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

    // Expressions ranging from plain arithmetic to field names, aggregates, dates, string
    // functions and logical operators, written as espressione-1.txt through espressione-11.txt.
    const char* expressions[] = {
        "1 + 2 * 3",
        "IIF([Importo] > 100, 'alto', 'basso')",
        "UPPER(COPY('abcdef', 2, 3)) + STR(PI)",
        "FORMATFLOAT('#,##0.00', 1234.5)",
        "DATE + 1",
        "[FormMain.ClientDataSet.\"Cognome\"]",
        "IIF(POS('a', LOWERCASE([Cognome])) > 0, FORMATDATETIME('dd/mm/yyyy', DATE), '') + ' ' + TRIM('  x  ')",
        "SUM([Importo]) / COUNT() + MAX([Importo]) - MIN([Importo]) * AVG([Importo])",
        "FRAC(10 / 3) + INT(-2.5) + ROUND(2.5) + (7 MOD 3) + (7 DIV 2)",
        "[PAGE#] + [LINE#] + [COLUMN#] + [TOTALPAGES]",
        "NOT (1 = 2) AND ('b' > 'a') OR ([Nome] <> '')",
    };
    int n = 0;
    for (const char* text : expressions)
        WriteSeed("expr", QStringLiteral("espressione-%1.txt").arg(++n), QByteArray(text));
}

// The report target builds its report from a stream of choices: seeds of varied bytes give it
// reports of many shapes to start from, and one of nothing, the plainest report.
void WriteReportSeeds()
{
    // A fixed starting state and a fixed mixing step produce the same bytes on every run, so the
    // seeds never change between runs.
    uint64_t state = 0x4E494D424F;
    auto next = [&state] {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    WriteSeed("report", QStringLiteral("vuoto.bin"), QByteArray());
    // Sixteen seeds growing 40 bytes at a time, from 40 to 640 bytes.
    for (int n = 1; n <= 16; ++n) {
        QByteArray bytes(n * 40, '\0');
        for (char& c : bytes)
            c = char(next() & 0xFF);
        WriteSeed("report", QStringLiteral("scelte-%1.bin").arg(n), bytes);
    }
    // Long enough to reach the choices made last: where subreport pages stand among the pages,
    // and titles that end low.
    for (int n = 1; n <= 4; ++n) {
        // Four seeds of 1600 bytes each, continuing the same sequence.
        QByteArray bytes(1600, '\0');
        for (char& c : bytes)
            c = char(next() & 0xFF);
        WriteSeed("report", QStringLiteral("scelte-lunghe-%1.bin").arg(n), bytes);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Starts Qt, the engine and the host table first, because the templates, the data packet and
    // the form all rely on them.
    Fuzz::Start();
    // Seeds go under the folder named by the first argument, or under the current folder when none
    // is given.
    gRoot = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    try {
        // Drawn once, then reused as a template picture, as a metafile seed and as a picture seed.
        const QByteArray emf = DrawnMetafile();
        WriteTemplateSeeds(emf);
        WriteSeed("metafile", QStringLiteral("disegno.emf"), emf);
        WritePictureSeeds(emf);
        WriteDataSeeds();
        WriteReportSeeds();
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
