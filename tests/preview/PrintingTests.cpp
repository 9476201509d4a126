// Printing prepared pages: each page drawn on the printer by the registered preview class.

#include "PreviewTestSupport.h"

#include "engine/data/Dataset.h"
#include "engine/Globals.h"
#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/objects/MemoView.h"
#include "engine/output/PrinterSettings.h"
#include "engine/output/ProgressForm.h"
#include "platform/core/Exception.h"
#include "platform/data/ClientDataSet.h"
#include "platform/gui/PainterCanvas.h"
#include "platform/gui/Printer.h"
#include "platform/gui/QtPrinter.h"
#include "platform/gui/TextMeasure.h"
#include "engine/template/Pages.h"
#include "preview/ProgressWindow.h"
#include "support/PdfSheets.h"
#include "support/QtWarnings.h"

#include <QDir>
#include <QLabel>
#include <QPainter>

#include <atomic>
#include <set>
#include <thread>

using namespace PreviewTest;

namespace {
class TPrintingTest : public TPreviewFixture {
protected:
    void SetUp() override
    {
        TPreviewFixture::SetUp();
        auto printer = std::make_unique<TRecordingPrinter>();
        Printer = printer.get();
        InstallPrinter(std::move(printer));
        Report->ShowProgress = false;
    }
    void TearDown() override
    {
        PrinterSettings().LoadPrinterList(nullptr);
        InstallPrinter(nullptr);
        TPreviewFixture::TearDown();
    }
    // Page k (1-based) carries a black box at x = 100 k, so a printed sheet tells its page.
    void AddNumberedPages(int count, int code = 9)
    {
        for (int k = 1; k <= count; ++k) {
            const int n = Report->EMFPages->Count() + 1;
            AddPage(*Report, [n](TCanvas& c) { Box(c, QRect(100 * n, 100, 40, 40), clBlack); }, code);
        }
    }
    // The page numbers on the printed sheets, in order (0: none found).
    std::vector<int> PrintedNumbers() const
    {
        std::vector<int> numbers;
        for (const QImage& sheet : Printer->PrintedPages) {
            int found = 0;
            for (int n = 1; n <= 7; ++n)
                if (IsBlack(sheet.pixel(100 * n + 20, 120)))
                    found = n;
            numbers.push_back(found);
        }
        return numbers;
    }
    TRecordingPrinter* Printer = nullptr;
};

// Printing with the program's real printer into a PDF file, read back by an independent reader.
class TPdfPrintingTest : public TPrintingTest {
protected:
    // The program's printer now prints into that file of the test's output folder (absent at
    // first, as are its "-2" and "-3" files).
    QString PrintToPdf(const QString& name)
    {
        QDir().mkpath(QStringLiteral(NB_TEST_OUTPUT_DIR));
        const QString file = QStringLiteral(NB_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".pdf");
        for (const QString& suffix : {QString(), QStringLiteral("-2"), QStringLiteral("-3")})
            QFile::remove(QStringLiteral(NB_TEST_OUTPUT_DIR "/") + name + suffix + QStringLiteral(".pdf"));
        Printer = nullptr;
        InstallPrinter(std::make_unique<TQtPrinter>(file));
        return file;
    }
    // A prepared page of a design page on that paper at that scale, with a word near each
    // corner ("NO" top left, "NE", "SO", "SE") and its mark in the middle.
    void AddCornerPage(int code, uint8_t orientation = 0, int scale = 100, int width = 0, int height = 0,
                       const QString& mark = QStringLiteral("centro"))
    {
        TnbPage design(code, width, height, orientation, Report.get());
        design.ScaleX = scale;
        design.ScaleY = scale;
        Report->EMFPages->Add(&design);
        const int w = design.PrinterInfo.Width;
        const int h = design.PrinterInfo.Height;
        TCanvas& c = *Engine().OutputCanvas;
        for (const TCorner& corner : kCorners)
            Text(c, corner.Right ? w - kCornerInset - 40 : kCornerInset, corner.Bottom ? h - kCornerInset - 20 : kCornerInset,
                 corner.Word);
        Text(c, w / 2, h / 2, mark);
        Report->EMFPages->CloseCanvas(Report->EMFPages->Count() - 1);
    }
    // Every corner's word on the sheet, in its corner, at the page's scale.
    static void ExpectCorners(const TPdfSheet& sheet, double scale)
    {
        const double pointsPerPixel = 0.75 * scale / 100;
        for (const TCorner& corner : kCorners) {
            SCOPED_TRACE(corner.Word);
            const QRectF box = sheet.Find(corner.Word);
            ASSERT_FALSE(box.isEmpty()) << "the word is not on the sheet";
            EXPECT_TRUE(QRectF(QPointF(0, 0), sheet.Size).contains(box)) << "the word lies off the sheet";
            const double inset = kCornerInset * pointsPerPixel;
            if (corner.Right)
                EXPECT_NEAR(box.left(), sheet.Size.width() - inset - 40 * pointsPerPixel, 3);
            else
                EXPECT_NEAR(box.left(), inset, 3);
            EXPECT_EQ(box.center().y() > sheet.Size.height() / 2, corner.Bottom);
        }
    }

    struct TCorner {
        const char* Word;
        bool Right, Bottom;
    };
    static constexpr TCorner kCorners[] = {{"NO", false, false}, {"NE", true, false}, {"SO", false, true}, {"SE", true, true}};
    static constexpr int kCornerInset = 30; // pixels at 96 per inch
};
} // namespace

TEST_F(TPrintingTest, CopiesAndCollationOrderThePages)
{
    AddNumberedPages(3);
    struct Row {
        int From, To, Copies;
        bool Collate;
        std::vector<int> Sheets;
        std::vector<int> Progress;
        bool Reverse = false;
    };
    const Row rows[] = {
        /* 1 */ {1, 3, 2, true, {1, 2, 3, 1, 2, 3}, {1, 16, 2, 33, 3, 50, 1, 66, 2, 83, 3, 100}},
        /* 2 */ {1, 3, 2, false, {1, 1, 2, 2, 3, 3}, {1, 16, 1, 33, 2, 50, 2, 66, 3, 83, 3, 100}},
        /* 3 a range beyond the last page ends there */ {2, 9, 1, true, {2, 3}, {2, 50, 3, 100}},
        /* 4 a range before the first page starts there */ {0, 1, 1, true, {1}, {1, 100}},
        /* 5 reversed, collated */ {1, 3, 2, true, {3, 2, 1, 3, 2, 1}, {3, 16, 2, 33, 1, 50, 3, 66, 2, 83, 1, 100}, true},
        /* 6 reversed, not collated */
        {1, 3, 2, false, {3, 3, 2, 2, 1, 1}, {3, 16, 3, 33, 2, 50, 2, 66, 1, 83, 1, 100}, true},
        /* 7 reversed, a range beyond the last page */ {2, 9, 1, true, {3, 2}, {3, 50, 2, 100}, true},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        Printer->PrintedPages.clear();
        Printer->Log.clear();
        std::vector<int> progress;
        Report->OnProgress = [&](int n) { progress.push_back(n); };
        Report->PrintPreparedReport(rows[i].From, rows[i].To, rows[i].Copies, rows[i].Collate, rows[i].Reverse);
        EXPECT_EQ(PrintedNumbers(), rows[i].Sheets) << "row " << i + 1;
        EXPECT_EQ(progress, rows[i].Progress) << "row " << i + 1;
        EXPECT_EQ(Printer->Log.count("BeginDoc NimboReport- Clienti"), rows[i].Sheets.empty() ? 0 : 1)
            << "row " << i + 1;
        EXPECT_FALSE(Engine().IsPrinting) << "row " << i + 1;
        EXPECT_FALSE(Report->Terminated) << "row " << i + 1;
    }
}

TEST_F(TPrintingTest, APaperChangeStartsANewDocument)
{
    AddNumberedPages(2, 9); // A4
    AddNumberedPages(1, 8); // A3
    Report->Title.clear();
    int after = 0;
    Report->OnAfterPrint = [&] { ++after; };
    Report->PrintPreparedReport(1, 3, 1, true);
    QStringList jobs;
    for (const QString& line : Printer->Log)
        if (!line.startsWith("DeviceMode") && !line.startsWith("PrinterIndex") && line != "ResetDeviceMode")
            jobs << line;
    EXPECT_EQ(jobs, QStringList({"BeginDoc NimboReport- Nessun nome", "NewPage", "EndDoc",
                                 "BeginDoc NimboReport- Nessun nome", "EndDoc"}));
    EXPECT_EQ(PrintedNumbers(), (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(Printer->PageModes.size(), 3u);
    EXPECT_EQ(Printer->PageModes[0].PaperSize, 9);
    EXPECT_EQ(Printer->PageModes[2].PaperSize, 8);
    EXPECT_EQ(after, 1);
    // Printing fills the printer's side of the page metrics.
    const TPageMetrics& m = Report->EMFPages->Pages(2).PrinterInfo;
    EXPECT_EQ(m.PrinterWidth, m.Width);
    EXPECT_EQ(m.PrinterHeight, m.Height);

    // A range that starts on the A3 page starts the job on A3, with no document before it.
    Printer->Log.clear();
    Report->PrintPreparedReport(3, 3, 1, true);
    EXPECT_EQ(Printer->Log.filter("BeginDoc").size(), 1);
    EXPECT_EQ(Printer->Log.filter("EndDoc").size(), 1);

    // Reversed, the job starts on the A3 page it prints first, then changes to A4 once.
    Printer->Log.clear();
    Printer->PrintedPages.clear();
    Printer->PageModes.clear();
    Report->PrintPreparedReport(1, 3, 1, true, true);
    EXPECT_EQ(Printer->Log.filter("BeginDoc").size(), 2);
    EXPECT_EQ(PrintedNumbers(), (std::vector<int>{3, 2, 1}));
    ASSERT_EQ(Printer->PageModes.size(), 3u);
    EXPECT_EQ(Printer->PageModes[0].PaperSize, 8);
    EXPECT_EQ(Printer->PageModes[1].PaperSize, 9);
}

TEST_F(TPrintingTest, TheFirstPageSetsTheJobsPaperAndOrientation)
{
    // Preparing the pages has made their paper current; the printer still holds its own.
    struct Row {
        const char* Name;
        int Code;
        uint8_t Orientation;
        int16_t PaperSize, DeviceOrientation;
    };
    const Row rows[] = {
        {"a landscape report on the printer's A4", 9, 1, 9, DMORIENT_LANDSCAPE},
        {"an A3 report on a printer left on A4", 8, 0, 8, DMORIENT_PORTRAIT},
        {"the same report again, with the printer reset in between", 8, 0, 8, DMORIENT_PORTRAIT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Report->EMFPages->Clear();
        AddPage(*Report, {}, row.Code, row.Orientation);
        AddPage(*Report, {}, row.Code, row.Orientation);
        Printer->ResetDeviceMode();
        Printer->PageModes.clear();
        Printer->PrintedPages.clear();
        Report->PrintPreparedReport(1, 2, 1, true);
        ASSERT_EQ(Printer->PageModes.size(), 2u);
        for (const TDeviceMode& mode : Printer->PageModes) {
            EXPECT_EQ(mode.PaperSize, row.PaperSize);
            EXPECT_EQ(mode.Orientation, row.DeviceOrientation);
        }
        EXPECT_EQ(Printer->PrintedPages[0].width() > Printer->PrintedPages[0].height(), row.Orientation == 1);
    }
}

TEST_F(TPrintingTest, PagesLandOnTheSheetAtThePrintersResolution)
{
    AddNumberedPages(1);
    // At 192 dpi with the printable area 20 pixels in from the sheet's corner, the page still
    // covers the whole sheet: the box at (100, 100) lands at (200, 200) of the sheet.
    Printer->Resolution = 192;
    Printer->OffsetX = 20;
    Printer->OffsetY = 20;
    Report->PrintPreparedReport(1, 1, 1, false);
    ASSERT_EQ(Printer->PrintedPages.size(), 1u);
    const QImage& sheet = Printer->PrintedPages[0];
    EXPECT_TRUE(IsBlack(sheet.pixel(210, 210)));
    EXPECT_TRUE(IsBlack(sheet.pixel(275, 275)));
    EXPECT_TRUE(IsWhite(sheet.pixel(190, 210)));
    EXPECT_TRUE(IsWhite(sheet.pixel(290, 210)));
    const TPageMetrics& m = Report->EMFPages->Pages(0).PrinterInfo;
    EXPECT_EQ(m.OffsetX, 20);
    EXPECT_EQ(m.PrinterWidth, 793 * 2);
    EXPECT_EQ(m.PrinterHeight, 1122 * 2);
}

TEST_F(TPrintingTest, BeforePrintCancelsAndFailuresAbortTheJob)
{
    AddNumberedPages(3);
    // OnBeforePrint says no: no document, no OnAfterPrint.
    int after = 0;
    Report->OnAfterPrint = [&] { ++after; };
    Report->OnBeforePrint = [](bool& go) { go = false; };
    Report->PrintPreparedReport(1, 3, 1, true);
    EXPECT_TRUE(Printer->Log.filter("BeginDoc").isEmpty());
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(Engine().IsPrinting);

    // A failure while pages print aborts the job and reaches the caller: nothing was printed.
    Report->OnBeforePrint = nullptr;
    Report->OnProgress = [](int n) {
        if (n == 2)
            throw Exception("guasto");
    };
    try {
        Report->PrintPreparedReport(1, 3, 1, true);
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "guasto");
    }
    EXPECT_EQ(Printer->Log.last(), "Abort");
    EXPECT_FALSE(Engine().IsPrinting);
    EXPECT_FALSE(Report->Terminated);
    EXPECT_TRUE(Printer->PrintedPages.empty()) << "the spooler drops the document";
    EXPECT_EQ(after, 0);

    // Cancelling (the terminate flag) aborts after the page being printed.
    Printer->Log.clear();
    Report->OnProgress = [&](int n) {
        if (n == 1)
            Report->Terminated = true;
    };
    Report->PrintPreparedReport(1, 3, 1, true);
    EXPECT_EQ(Printer->Log.filter("NewPage").size(), 0);
    EXPECT_EQ(Printer->Log.last(), "Abort");
    EXPECT_FALSE(Report->Terminated);

    // A printer that cannot start a document: the error reaches the caller, the job ends.
    Report->OnProgress = nullptr;
    Printer->FailBeginDoc = true;
    EXPECT_THROW(Report->PrintPreparedReport(1, 3, 1, true), Exception);
    EXPECT_FALSE(Engine().IsPrinting);
}

TEST_F(TPrintingTest, TheProgressWindowShowsThePrintedPage)
{
    AddNumberedPages(3);
    Report->ShowProgress = true;
    auto* window = dynamic_cast<TProgressWindow*>(Globals().ProgressForm.get());
    ASSERT_NE(window, nullptr);
    QStringList labels;
    bool visible = false;
    Report->OnBeforePrint = [&](bool&) {
        labels << window->Label1->text();
        visible = window->isVisible();
    };
    Report->OnAfterPrint = [&] { labels << window->Label1->text(); };
    Report->PrintPreparedReport(1, 3, 1, true);
    EXPECT_TRUE(visible);
    EXPECT_EQ(labels, QStringList({"Pagina in stampa:", "Pagina in stampa:  3"}));
    EXPECT_EQ(window->windowTitle(), "Report in preparazione - Clienti");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(PrintedNumbers(), (std::vector<int>{1, 2, 3}));
}

TEST_F(TPrintingTest, ThePrintedPageIsWhatThePreviewClassDraws)
{
    // A preview class that draws every page as one grey sheet: printing uses it, not the page.
    class TGreyPreview : public TnbPreview {
    public:
        using TnbPreview::TnbPreview;
        void DrawPage(QPainter* dc, int, const QRect& rect) override { dc->fillRect(rect, QColor(128, 128, 128)); }
    };
    const TnbPreviewClass saved = PreviewClass();
    SetPreviewClass([](TComponent* owner) -> TnbPreviewWindow* { return new TGreyPreview(owner); });
    AddNumberedPages(1);
    Report->PrintPreparedReport(1, 1, 1, true);
    SetPreviewClass(saved);
    ASSERT_EQ(Printer->PrintedPages.size(), 1u);
    EXPECT_EQ(qRed(Printer->PrintedPages[0].pixel(120, 120)), 128);
    EXPECT_EQ(Report->ComponentCount(), 0) << "the drawing window is freed with the job";
}

TEST_F(TPdfPrintingTest, ACancelledOrFailedJobLeavesNoFile)
{
    struct Row {
        const char* Name;
        std::vector<int> Papers; // one page on each
        int CancelAfter;         // the page after which the user cancels (0: never)
        int FailOn;              // the page whose drawing fails (0: none)
        bool FileBefore;         // a file printed earlier stands at the job's name
        int Sheets;              // in the job's file afterwards; -1: none, or the earlier one as it was
    };
    const Row rows[] = {
        {"a job not cancelled", {9, 9, 9}, 0, 0, false, 3},
        {"cancelled after page 2 of 5", {9, 9, 9, 9, 9}, 2, 0, false, -1},
        {"cancelled after page 1, over a file printed before", {9, 9, 9}, 1, 0, true, -1},
        {"a page that fails mid-job", {9, 9, 9, 9}, 0, 3, false, -1},
        {"cancelled on the second paper: the first paper's document goes too", {9, 9, 8, 8}, 3, 0, false, -1},
        {"a page that fails on the second paper, over a file printed before", {9, 8, 8}, 0, 3, true, -1},
    };
    // Drawing a page fails where the row says.
    int failOn = 0;
    class TFailingPreview : public TStandardPreview {
    public:
        TFailingPreview(TComponent* owner, const int& failOn) : TStandardPreview(owner), FFailOn(failOn) {}
        void DrawPage(QPainter* dc, int pageIndex, const QRect& rect) override
        {
            if (pageIndex + 1 == FFailOn)
                throw Exception("guasto");
            TStandardPreview::DrawPage(dc, pageIndex, rect);
        }
        const int& FFailOn;
    };
    struct TRestorePreviewClass {
        TnbPreviewClass Saved = PreviewClass();
        ~TRestorePreviewClass() { SetPreviewClass(Saved); }
    } restore;
    SetPreviewClass([&failOn](TComponent* owner) -> TnbPreviewWindow* { return new TFailingPreview(owner, failOn); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString file = PrintToPdf(QStringLiteral("annullata"));
        const QString second = QStringLiteral(NB_TEST_OUTPUT_DIR "/annullata-2.pdf");
        if (row.FileBefore)
            for (const QString& name : {file, second}) {
                QFile old(name);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("stampa precedente");
            }
        Report->EMFPages->Clear();
        for (int paper : row.Papers)
            AddCornerPage(paper);
        failOn = row.FailOn;
        // The progress handler hears each printed page's number, then the job's percentage.
        int calls = 0;
        Report->OnProgress = [&](int n) {
            if (calls++ % 2 == 0 && n == row.CancelAfter)
                Report->Terminated = true;
        };
        int after = 0;
        Report->OnAfterPrint = [&] { ++after; };
        if (row.FailOn > 0)
            EXPECT_THROW(Report->PrintPreparedReport(1, int(row.Papers.size()), 1, true), Exception);
        else
            Report->PrintPreparedReport(1, int(row.Papers.size()), 1, true);
        EXPECT_EQ(after, row.Sheets < 0 ? 0 : 1);
        for (const QString& name : {file, second}) {
            SCOPED_TRACE(name.toStdString());
            if (row.Sheets >= 0 && name == file)
                EXPECT_EQ(ReadPdfSheets(name).size(), size_t(row.Sheets));
            else if (row.FileBefore)
                EXPECT_EQ(FileBytes(name), QByteArray("stampa precedente"));
            else
                EXPECT_FALSE(QFile::exists(name));
        }
        EXPECT_FALSE(Engine().IsPrinting);
        EXPECT_FALSE(Report->Terminated);
    }
}

TEST_F(TPdfPrintingTest, ARangeWithoutAPageIsRefusedNamingItAndThePages)
{
    // A range that holds no prepared page would print nothing and return as if printed; one that
    // overlaps the pages prints the pages it holds.
    struct Row {
        const char* Name;
        int Pages, From, To;
        bool Window; // in the progress window, as the preview prints
        const char* Error; // none: printed
        int Sheets;
    };
    const Row rows[] = {
        {"before any preparation", 0, 1, 1, false,
         "Nessuna pagina da stampare: sono state chieste le pagine da 1 a 1, ma il report non ha pagine preparate.", 0},
        {"pages 5 to 9 of 3", 3, 5, 9, false,
         "Nessuna pagina da stampare: sono state chieste le pagine da 5 a 9, ma il report ha le pagine da 1 a 3.", 0},
        {"pages 5 to 9 of 3, in the progress window", 3, 5, 9, true,
         "Nessuna pagina da stampare: sono state chieste le pagine da 5 a 9, ma il report ha le pagine da 1 a 3.", 0},
        {"pages -2 to 0 of 3", 3, -2, 0, false,
         "Nessuna pagina da stampare: sono state chieste le pagine da -2 a 0, ma il report ha le pagine da 1 a 3.", 0},
        {"pages 3 to 2 of 3", 3, 3, 2, false,
         "Nessuna pagina da stampare: sono state chieste le pagine da 3 a 2, ma il report ha le pagine da 1 a 3.", 0},
        {"page 2 of 1", 1, 2, 2, false,
         "Nessuna pagina da stampare: sono state chieste le pagine da 2 a 2, ma il report ha solo la pagina 1.", 0},
        {"pages 2 to 9 of 3 print pages 2 and 3", 3, 2, 9, false, nullptr, 2},
        {"pages 0 to 1 of 3 print page 1", 3, 0, 1, true, nullptr, 1},
    };
    auto* window = dynamic_cast<TProgressWindow*>(Globals().ProgressForm.get());
    ASSERT_NE(window, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString file = PrintToPdf(QStringLiteral("intervallo"));
        Report->EMFPages->Clear();
        for (int i = 0; i < row.Pages; ++i)
            AddCornerPage(9);
        Report->ShowProgress = row.Window;
        bool windowShown = false;
        Report->OnBeforePrint = [&](bool&) { windowShown = window->isVisible(); };
        QString error;
        try {
            Report->PrintPreparedReport(row.From, row.To, 1, true);
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, row.Error ? QString::fromUtf8(row.Error) : QString());
        if (row.Error) {
            EXPECT_FALSE(QFile::exists(file));
            EXPECT_FALSE(windowShown) << "refused before any job begins";
        } else {
            EXPECT_EQ(ReadPdfSheets(file).size(), size_t(row.Sheets));
            EXPECT_EQ(windowShown, row.Window);
        }
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(Engine().IsPrinting);
    }
}

TEST_F(TPdfPrintingTest, EveryPagePrintsOnASheetOfItsOwnShapeAndSize)
{
    // Sheets in tenths of a millimetre, as the page was laid out (the paper table's size for a
    // paper of the table, divided by 100 / scale at another scale).
    struct Row {
        const char* Name;
        int Code;
        uint8_t Orientation;
        int Scale;
        int Width, Height; // the paper's own size, for code 256
        int SheetWidth, SheetHeight;
    };
    const Row rows[] = {
        {"A4 landscape at 100 %", 9, 1, 100, 0, 0, 2970, 2100},
        {"A4 portrait at 50 %", 9, 0, 50, 0, 0, 1050, 1485},
        {"A4 landscape at 50 %", 9, 1, 50, 0, 0, 1485, 1050},
        {"A4 landscape at 75 %", 9, 1, 75, 0, 0, 2228, 1575},
        {"paper 256 of 1000 x 1500 carrying landscape", 256, 1, 100, 1000, 1500, 1000, 1500},
        {"paper 256 of 1500 x 1000, portrait", 256, 0, 100, 1500, 1000, 1500, 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString file = PrintToPdf(QStringLiteral("foglio"));
        Report->EMFPages->Clear();
        AddCornerPage(row.Code, row.Orientation, row.Scale, row.Width, row.Height);
        Report->PrintPreparedReport(1, 1, 1, true);
        const std::vector<TPdfSheet> sheets = ReadPdfSheets(file);
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_NEAR(sheets[0].Size.width(), row.SheetWidth * 72 / 254.0, 1);
        EXPECT_NEAR(sheets[0].Size.height(), row.SheetHeight * 72 / 254.0, 1);
        ExpectCorners(sheets[0], row.Scale);
    }
}

TEST_F(TPdfPrintingTest, EveryPaperOfTheTablePrintsOnTheTablesSize)
{
    // The platform's papers of these codes differ a little from the table's (up to 8 mm), and
    // the printer is given the platform's paper, which a driver knows by name.
    const std::set<int> nearly = {48, 49, 50, 51, 52, 53, 54};
    for (const TPaperInfo& paper : PaperTable) {
        if (paper.Code == kCustomPaper)
            continue;
        for (uint8_t orientation : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(paper.Code).arg(orientation).toStdString());
            const QString file = PrintToPdf(QStringLiteral("tabella"));
            Report->EMFPages->Clear();
            AddCornerPage(paper.Code, orientation);
            Report->PrintPreparedReport(1, 1, 1, true);
            const std::vector<TPdfSheet> sheets = ReadPdfSheets(file);
            ASSERT_EQ(sheets.size(), 1u);
            const double tolerance = (nearly.count(paper.Code) ? 80 : 10) * 72 / 254.0;
            const int width = orientation ? paper.Height : paper.Width;
            const int height = orientation ? paper.Width : paper.Height;
            EXPECT_NEAR(sheets[0].Size.width(), width * 72 / 254.0, tolerance);
            EXPECT_NEAR(sheets[0].Size.height(), height * 72 / 254.0, tolerance);
            if (!nearly.count(paper.Code))
                ExpectCorners(sheets[0], 100);
        }
    }
}


TEST_F(TPdfPrintingTest, APrintInAWorkerThreadMakesNoWindowAndPrintsWhatTheGuiThreadPrints)
{
    // The preview's unit is started, as a desktop program starts it; a picture and a fill go
    // with the text.
    AddCornerPage(9);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    AddPage(*Report, [&](TCanvas& c) {
        Box(c, QRect(100, 100, 40, 40), clBlack);
        c.StretchDraw(QRect(300, 100, 64, 64), picture);
        Text(c, 100, 300, QStringLiteral("seconda"));
    });
    // Each print goes to the recording printer, whose sheets are images, and into a PDF file.
    struct TPrinted {
        std::vector<QImage> Sheets;
        QStringList Texts;
        QString Failure;
    };
    const auto print = [&](const QString& name) {
        TPrinted printed;
        try {
            auto recording = std::make_unique<TRecordingPrinter>();
            TRecordingPrinter* printer = recording.get();
            InstallPrinter(std::move(recording));
            Report->PrintPreparedReport(1, 2, 1, false);
            printed.Sheets = printer->PrintedPages;
            const QString file = PrintToPdf(name);
            Report->PrintPreparedReport(1, 2, 1, false);
            printed.Texts = SheetTexts(file);
        } catch (const Exception& error) {
            printed.Failure = error.Message();
        }
        return printed;
    };
    const TPrinted inGui = print(QStringLiteral("thread-gui"));
    ASSERT_EQ(inGui.Failure, QString());
    ASSERT_EQ(inGui.Texts, QStringList({QStringLiteral("NO NE centro SO SE"), QStringLiteral("seconda")}));

    TPrinted inWorker;
    TQtWarnings warnings;
    QString shown;
    std::thread worker([&] {
        inWorker = print(QStringLiteral("thread-worker"));
        // A window, though, is shown only by the GUI thread.
        try {
            Report->ShowPreparedReport();
        } catch (const Exception& error) {
            shown = error.Message();
        }
    });
    worker.join();
    warnings.Stop();
    EXPECT_EQ(shown, QStringLiteral("L'anteprima si può mostrare solo nel thread principale del programma: in un "
                                    "altro thread un report si può preparare e stampare."));
    EXPECT_TRUE(Globals().PreviewList.empty());

    EXPECT_EQ(warnings.Texts(), QStringList());
    EXPECT_EQ(inWorker.Failure, QString());
    EXPECT_EQ(inWorker.Texts, inGui.Texts);
    ASSERT_EQ(inWorker.Sheets.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(inWorker.Sheets[i] == inGui.Sheets[i]) << "sheet " << i + 1 << " differs";
}

namespace {
// A host's list of items built from its table: one line a row, in two fonts, over several pages.
struct TItemList {
    std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>();
    TnbReport* Report = new TnbReport(Owner.get());

    explicit TItemList(int rows)
    {
        auto* table = new TClientDataSet(Owner.get());
        table->SetName(QStringLiteral("Articoli"));
        table->FieldDefs().Add(QStringLiteral("Nome"), ftString, 40);
        table->CreateDataSet();
        for (int i = 1; i <= rows; ++i) {
            table->Append();
            table->Fields(0)->SetValue(QStringLiteral("Articolo %1 — più € %2,50").arg(i).arg(i * 3));
            table->Post();
        }
        table->First();
        auto* dataSet = new TnbDBDataSet(Owner.get());
        dataSet->SetName(QStringLiteral("dsArticoli"));
        dataSet->SetDataSet(table);
        Report->SetName(QStringLiteral("nbArticoli"));
        Report->ShowProgress = false;
        Report->Pages->Clear();
        Report->Pages->Add();
        TnbPage& page = *Report->Pages->Pages(0);
        auto* band = new TnbBandView(Report);
        band->FrameLines = uint16_t(btMasterData);
        band->Y = 100;
        band->DX = 793;
        band->DY = 22;
        band->FormatStr = QStringLiteral("dsArticoli");
        page.Objects.push_back(band);
        const struct {
            int X;
            const char* Text;
            const char* Font;
            uint8_t Style;
        } memos[] = {{40, "[Nome]", "Arial", 0}, {420, "Ordine [Nome]", "Times New Roman", fsBold}};
        for (const auto& m : memos) {
            auto* memo = new TnbMemoView(Report);
            memo->Name = QStringLiteral("Testo%1").arg(page.Objects.size());
            memo->X = m.X;
            memo->Y = 100;
            memo->DX = 360;
            memo->DY = 22;
            memo->Font.Name = QString::fromLatin1(m.Font);
            memo->Font.Style = m.Style;
            memo->Memo.SetText(QString::fromLatin1(m.Text));
            page.Objects.push_back(memo);
        }
    }
};

// Each sheet's words with where they stand, as an independent reader sees them.
QStringList PlacedWords(const QString& file)
{
    QStringList sheets;
    for (const TPdfSheet& sheet : ReadPdfSheets(file)) {
        QStringList words;
        for (const TPdfWord& word : sheet.Words)
            words << QStringLiteral("%1@%2,%3").arg(word.Text).arg(word.Box.left(), 0, 'f', 1).arg(word.Box.top(), 0, 'f', 1);
        sheets << words.join(u' ');
    }
    return sheets;
}
} // namespace

TEST_F(TPdfPrintingTest, TheGuiThreadPaintsPreviewsAndMeasuresWhileAWorkerBuildsAndPrints)
{
    // The GUI thread's report: prepared pages in the worker's fonts and others, with characters
    // beyond Latin-1 and beyond the basic plane.
    const QString line = QStringLiteral("Prezzo € 1.234,56 — più 𝄞 ok");
    struct TFontUse {
        const char* Name;
        int Height;
        uint8_t Style;
    };
    const TFontUse pageFonts[] = {{"Arial", -13, 0}, {"Times New Roman", -13, fsBold}, {"Courier New", -15, fsItalic}};
    for (int k = 0; k < 2; ++k)
        AddPage(*Report, [&](TCanvas& c) {
            int y = 100;
            for (const TFontUse& f : pageFonts) {
                c.Font.Name = QString::fromLatin1(f.Name);
                c.Font.Height = f.Height - k;
                c.Font.Style = f.Style;
                Text(c, 60, y += 40, line);
            }
        });
    // What an editor of the GUI thread measures meanwhile: fonts no one has asked for yet.
    std::vector<TFontDesc> fresh;
    for (const char* name : {"Arial", "Times New Roman", "Courier New", "DejaVu Sans"})
        for (int height = 17; height <= 28; ++height) {
            TFontDesc font;
            font.Name = QString::fromLatin1(name);
            font.Height = -height;
            font.Style = height % 2 ? fsBold : 0;
            fresh.push_back(font);
        }
    TStandardPreview* preview = new TStandardPreview();
    Preview = preview;
    preview->Report = Report.get();
    const auto drawPage = [&](int index) {
        QImage image(794, 1123, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        preview->DrawPage(&painter, index, image.rect());
        return image;
    };
    const auto measure = [&](const TFontDesc& font) {
        QImage image(400, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TPainterCanvas canvas(painter);
        canvas.Font = font;
        canvas.TextOut(0, 0, line);
        return canvas.TextExtent(line).width();
    };
    TItemList list(150);
    const auto buildAndPrint = [&list] {
        if (!list.Report->PrepareReport())
            return QStringLiteral("preparazione: ") + Engine().PreparationError;
        list.Report->PrintPreparedReport(1, list.Report->EMFPages->Count(), 1, false);
        return QString();
    };

    // Each alone, in the GUI thread.
    const QString aloneFile = PrintToPdf(QStringLiteral("insieme-sola"));
    ASSERT_EQ(buildAndPrint(), QString());
    const std::vector<QImage> pagesAlone = {drawPage(0), drawPage(1)};
    std::vector<int> widthsAlone;
    for (const TFontDesc& font : fresh)
        widthsAlone.push_back(measure(font));
    for (const QImage& page : pagesAlone)
        ASSERT_GT(CountPixels(page, QRect(60, 140, 400, 130), IsBlack), 200) << "the pages carry their lines";

    // Together, as from a program's start: every font is made and filled while the other thread
    // measures.
    TextMeasure::ClearCache();
    const QString file = PrintToPdf(QStringLiteral("insieme-thread"));
    std::atomic<bool> printed = false;
    QString failure;
    std::thread worker([&] {
        try {
            failure = buildAndPrint();
        } catch (const Exception& error) {
            failure = error.Message();
        }
        printed = true;
    });
    std::vector<int> widths;
    int rounds = 0, pagesDiffering = 0;
    while (!printed || widths.size() < fresh.size()) {
        for (int index = 0; index < 2; ++index)
            pagesDiffering += drawPage(index) == pagesAlone[size_t(index)] ? 0 : 1;
        if (widths.size() < fresh.size())
            widths.push_back(measure(fresh[widths.size()]));
        ++rounds;
    }
    worker.join();

    // The files are read at the end: a process started before the worker (the reader) leaves the
    // race detector blind to the locks that order the two threads.
    const QStringList printedAlone = PlacedWords(aloneFile);
    ASSERT_EQ(printedAlone.size(), 4) << "150 lines of 22 pixels take four pages";
    EXPECT_TRUE(printedAlone[3].startsWith(QStringLiteral("Articolo@"))) << printedAlone[3].toStdString();
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(PlacedWords(file), printedAlone);
    EXPECT_EQ(pagesDiffering, 0) << "of " << 2 * rounds << " pages drawn";
    EXPECT_EQ(widths, widthsAlone);
}
