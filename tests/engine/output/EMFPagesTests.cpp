/*
 * Checks TnbEMFPages, the list of output pages a prepared report is drawn into. Add makes a page
 * from a design page, scales its paper and printer metrics and points Engine().OutputCanvas at the
 * page's canvas. Text drawn there lands in the page's metafile, and CloseCanvas frees the canvas
 * to complete it. Pages are saved to and loaded from streams and .nbp files, reordered and
 * cleared, and printer settings are set up before each test and released after it.
 */
#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/template/Page.h"
#include "engine/output/PrinterSettings.h"
#include "platform/metafile/EmfReader.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

class TEMFPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEngineState();
        InitPrinterSettings();
    }
    void TearDown() override { DonePrinterSettings(); }

    // Adds a page drawn with one line of text, closed unless asked otherwise.
    void AddPage(TnbEMFPages& pages, int code, uint8_t orientation, const QString& text, bool close = true)
    {
        TnbPage page(code, 1500, 1000, orientation, nullptr);
        pages.Add(&page);
        // Add has just pointed the output canvas at the new page, so the text goes into that
        // page's metafile.
        Engine().OutputCanvas->TextOut(40, 40, text);
        if (close)
            pages.CloseCanvas(pages.Count() - 1);
    }

    static QString FirstText(const TnbOutputPage& page)
    {
        // The page's metafile bytes are parsed into records. The text of the first wide text-out
        // record is returned, or an empty string when the page has none.
        const TEmfRecords records(page.MetafileData());
        for (const TEmfRecord& r : records)
            if (r.Type == Emf::EMR_EXTTEXTOUTW)
                return TEmfRecords::TextRun(r).Text();
        return QString();
    }

    static QByteArray Saved(const TnbEMFPages& pages)
    {
        TMemoryStream stream;
        pages.SaveToStream(stream);
        return stream.Data();
    }
};

QString OutputFile(const QString& name)
{
    // The folder is created on each call, so the first file written into it does not fail.
    QDir().mkpath(QStringLiteral(NB_TEST_OUTPUT_DIR));
    return QStringLiteral(NB_TEST_OUTPUT_DIR "/") + name;
}

} // namespace

TEST_F(TEMFPagesTest, AddScalesThePaperAndKeepsTheDrawingAtFullSize)
{
    struct Row {
        int ScaleX, ScaleY;
        int Code, PaperWidth, PaperHeight; // of the output page
        int MetricsWidth, MetricsHeight, PrintableWidth;
        int MetafileWidth, MetafileHeight;
    };
    // A custom design page of 1501 x 999 tenths of a millimetre: metrics 567 x 377.
    const Row rows[] = {
        /* 1 */ {100, 100, 256, 1501, 999, 567, 377, 531, 567, 377},
        /* 2 half: 750.5 -> 750, 499.5 -> 500 (halves to even) */ {50, 50, 256, 750, 500, 284, 188, 266, 568, 376},
        /* 3 double width only */ {200, 100, 256, 3002, 999, 1134, 377, 1062, 567, 377},
        /* 4 a scale of 0 is the page's own size */ {0, 0, 256, 1501, 999, 567, 377, 531, 567, 377},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        TnbEMFPages pages(nullptr);
        TnbPage design(256, 1501, 999, 0, nullptr);
        design.ScaleX = r.ScaleX;
        design.ScaleY = r.ScaleY;
        design.PrinterInfo.OffsetX = 7; // copied unchanged
        pages.Add(&design);
        const TnbOutputPage& p = pages.Pages(0);
        SCOPED_TRACE(testing::Message() << "row " << i + 1);
        EXPECT_EQ(p.PaperSize, r.Code);
        EXPECT_EQ(p.PaperWidth, r.PaperWidth);
        EXPECT_EQ(p.PaperHeight, r.PaperHeight);
        EXPECT_EQ(p.Marker, 1);
        EXPECT_EQ(p.PrinterInfo.Width, r.MetricsWidth);
        EXPECT_EQ(p.PrinterInfo.Height, r.MetricsHeight);
        EXPECT_EQ(p.PrinterInfo.PrintableWidth, r.PrintableWidth);
        EXPECT_EQ(p.PrinterInfo.OffsetX, 7);
        // PrintableLeft is 18 in every row, whatever the scale.
        EXPECT_EQ(p.PrinterInfo.PrintableLeft, 18);
        EXPECT_EQ(p.Metafile.Width(), r.MetafileWidth);
        EXPECT_EQ(p.Metafile.Height(), r.MetafileHeight);
        // After Add, drawing goes to the page just added.
        EXPECT_EQ(Engine().OutputCanvas, p.Canvas.get());
    }
}

TEST_F(TEMFPagesTest, APageAtFullScaleKeepsItsPaperCode)
{
    TnbEMFPages pages(nullptr);
    // Code 9, orientation 1, no custom size: the paper is 2970 x 2100, and 2970*96/254 = 1122.5
    // and 2100*96/254 = 793.7 truncate to the metafile's 1122 x 793.
    TnbPage design(9, 0, 0, 1, nullptr);
    pages.Add(&design);
    const TnbOutputPage& p = pages.Pages(0);
    EXPECT_EQ(p.PaperSize, 9);
    EXPECT_EQ(p.PaperWidth, 2970);
    EXPECT_EQ(p.PaperHeight, 2100);
    EXPECT_EQ(p.Orientation, 1);
    EXPECT_EQ(p.Metafile.Width(), 1122);
    EXPECT_EQ(p.Metafile.Height(), 793);
    // Pages checks its index on both sides and raises Exception instead of reading out of range.
    EXPECT_THROW(pages.Pages(1), Exception);
    EXPECT_THROW(pages.Pages(-1), Exception);
}

TEST_F(TEMFPagesTest, AnOutputCharsetOtherThanDefaultGoesIntoTheCanvasFont)
{
    // A charset other than the default, which the canvas of the page added next must carry.
    Engine().OutputCharset = 238;
    TnbEMFPages pages(nullptr);
    TnbPage design(9, 0, 0, 0, nullptr);
    pages.Add(&design);
    EXPECT_EQ(pages.Pages(0).Canvas->Font.Charset, 238);
    Engine().OutputCharset = 1;
}

TEST_F(TEMFPagesTest, ClearCompletesOpenPagesAndLeavesNoDrawingTarget)
{
    TnbEMFPages pages(nullptr);
    AddPage(pages, 9, 0, "uno", false);
    // mf refers into the page, so it can be watched across CloseCanvas.
    TMetafile& mf = pages.Pages(0).Metafile;
    // While the canvas is open the metafile holds nothing yet.
    EXPECT_TRUE(mf.Empty());
    pages.CloseCanvas(0);
    EXPECT_FALSE(mf.Empty()) << "freeing the canvas completes the metafile";
    AddPage(pages, 9, 0, "due", false);
    // Clear also handles the second page, still open, and leaves no output canvas to draw to.
    pages.Clear();
    EXPECT_EQ(pages.Count(), 0);
    EXPECT_EQ(Engine().OutputCanvas, nullptr);
}

TEST_F(TEMFPagesTest, SaveLoadSaveIsByteIdenticalAndRecomputesTheMetrics)
{
    TnbEMFPages pages(nullptr);
    AddPage(pages, 9, 0, "prima");
    AddPage(pages, 256, 1, "seconda");
    AddPage(pages, 8, 1, "terza");
    pages.Pages(1).Marker = 7; // stored as it is
    pages.Pages(2).PrinterInfo.PrinterWidth = 999; // not stored
    const QByteArray first = Saved(pages);
    // Two zero bytes for an empty leading block, then the page count 3 as a 32-bit little-endian
    // value.
    EXPECT_EQ(first.left(6), QByteArray::fromHex("000003000000"));

    TnbEMFPages loaded(nullptr);
    TMemoryStream stream(first);
    loaded.LoadFromStream(stream);
    ASSERT_EQ(loaded.Count(), 3);
    // The load consumes the whole stream.
    EXPECT_EQ(stream.Remaining(), 0);
    for (int i = 0; i < 3; ++i) {
        const TnbOutputPage& a = pages.Pages(i);
        const TnbOutputPage& b = loaded.Pages(i);
        EXPECT_EQ(b.PaperSize, a.PaperSize);
        EXPECT_EQ(b.PaperWidth, a.PaperWidth);
        EXPECT_EQ(b.PaperHeight, a.PaperHeight);
        EXPECT_EQ(b.Orientation, a.Orientation);
        EXPECT_EQ(b.Marker, a.Marker);
        EXPECT_EQ(b.Metafile, a.Metafile);
        // Loaded pages have no open canvas.
        EXPECT_EQ(b.Canvas, nullptr);
    }
    EXPECT_EQ(FirstText(loaded.Pages(1)), "seconda");
    // A3 landscape from the table; the printer fields start at 0.
    EXPECT_EQ(loaded.Pages(2).PrinterInfo.Width, 4200 * 96 / 254);
    EXPECT_EQ(loaded.Pages(2).PrinterInfo.PrinterWidth, 0);
    EXPECT_EQ(PrinterSettings().PaperSize, 8) << "the settings hold the paper of the last page read";
    // Saving the loaded pages reproduces the first bytes, since the recomputed metrics are not
    // among what is stored.
    EXPECT_EQ(Saved(loaded), first);
}

TEST_F(TEMFPagesTest, TheEmptyReportIsSixBytes)
{
    TnbEMFPages pages(nullptr);
    const QString name = OutputFile("vuoto");
    // The name has no dot, so .nbp is appended.
    SavePreparedReport(pages, name);
    QFile file(name + ".nbp");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Six zero bytes: the empty leading block and a page count of 0.
    EXPECT_EQ(file.readAll(), QByteArray(6, '\0'));
    AddPage(pages, 9, 0, "da sostituire");
    // Loading replaces the page added after saving, leaving none.
    LoadPreparedReport(pages, name);
    EXPECT_EQ(pages.Count(), 0);
}

TEST_F(TEMFPagesTest, LinesOfTheLeadingBlockAreIgnored)
{
    TnbEMFPages pages(nullptr);
    AddPage(pages, 9, 0, "pagina");
    const QByteArray saved = Saved(pages);
    // The same pages behind a block of two lines, as another writer of the layout may store.
    QByteArray withLines = QByteArray::fromHex("0200") + QByteArray::fromHex("0200") + "ab" + QByteArray::fromHex("0100") + "c";
    // The block is 2 + 2 + 2 + 2 + 1 = 9 bytes where the saved file had a 2-byte empty one, so all
    // that follows moves by 7.
    const qsizetype shift = withLines.size() - 2;
    // mid(2) drops the saved empty block and keeps the page count and the pages.
    withLines += saved.mid(2);
    // The end offsets are absolute: move them along with the pages.
    qsizetype at = 2 + shift + 4;
    int32_t end;
    std::memcpy(&end, withLines.constData() + at, 4);
    end += int32_t(shift);
    std::memcpy(withLines.data() + at, &end, 4);
    TnbEMFPages loaded(nullptr);
    TMemoryStream stream(withLines);
    loaded.LoadFromStream(stream);
    ASSERT_EQ(loaded.Count(), 1);
    // The block's lines are skipped and the page reads as before.
    EXPECT_EQ(FirstText(loaded.Pages(0)), "pagina");
}

TEST_F(TEMFPagesTest, ADamagedFileIsAnErrorAndThePagesHeldBeforeStay)
{
    TnbEMFPages source(nullptr);
    AddPage(source, 9, 0, "uno");
    AddPage(source, 9, 0, "due");
    const QByteArray good = Saved(source);
    // Overwrites four bytes at a given offset with a 32-bit value.
    auto i32 = [](QByteArray& b, qsizetype at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
    int32_t firstEnd;
    // The page count is at offset 2 and the first end offset at 6. Since end offsets are absolute,
    // the first page's end is where the second record starts.
    std::memcpy(&firstEnd, good.constData() + 6, 4);
    const qsizetype secondRecord = firstEnd;

    struct Row {
        const char* What;
        std::function<void(QByteArray&)> Damage;
    };
    // Row 5 claims 3 pages where 2 are stored. Row 8 ends page 1 before its own data, and row 10
    // ends it 20 bytes early so its metafile overruns. Row 12 claims 65535 block lines the file
    // cannot hold.
    const Row rows[] = {
        /* 1 */ {"truncated in the block", [](QByteArray& b) { b.truncate(1); }},
        /* 2 */ {"truncated in the count", [](QByteArray& b) { b.truncate(4); }},
        /* 3 */ {"truncated in a page", [&](QByteArray& b) { b.truncate(secondRecord + 40); }},
        /* 4 */ {"truncated at the last byte", [](QByteArray& b) { b.chop(1); }},
        /* 5 */ {"page count too large", [&](QByteArray& b) { i32(b, 2, 3); }},
        /* 6 */ {"page count absurd", [&](QByteArray& b) { i32(b, 2, 0x7FFFFFFF); }},
        /* 7 */ {"page count negative", [&](QByteArray& b) { i32(b, 2, -1); }},
        /* 8 */ {"end offset backwards", [&](QByteArray& b) { i32(b, 6, 3); }},
        /* 9 */ {"end offset past the end", [&](QByteArray& b) { i32(b, 6, int32_t(b.size()) + 100); }},
        /* 10 */ {"metafile longer than its record", [&](QByteArray& b) { i32(b, 6, firstEnd - 20); }},
        /* 11 */ {"metafile damaged", [&](QByteArray& b) { i32(b, 6 + 16 + 52, 5); }},
        /* 12 */ {"block count beyond the file", [](QByteArray& b) { b[0] = char(0xFF); b[1] = char(0xFF); }},
    };
    for (size_t row = 0; row < std::size(rows); ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row + 1 << " (" << rows[row].What << ")");
        QByteArray bad = good;
        rows[row].Damage(bad);
        TnbEMFPages pages(nullptr);
        // The list holds another page before the load, so it can be seen whether that page
        // survives.
        AddPage(pages, 256, 1, "resto");
        const QByteArray before = Saved(pages);
        TMemoryStream stream(bad);
        EXPECT_THROW(pages.LoadFromStream(stream), Exception);
        // A failed load must leave the held pages unchanged byte for byte.
        EXPECT_EQ(Saved(pages), before);
    }
}

TEST_F(TEMFPagesTest, AnOpenPageIsSavedWithWhatItHoldsSoFar)
{
    TnbEMFPages pages(nullptr);
    AddPage(pages, 9, 0, "aperta", false);
    TnbEMFPages copy(nullptr);
    TMemoryStream stream(Saved(pages));
    copy.LoadFromStream(stream);
    EXPECT_EQ(FirstText(copy.Pages(0)), "aperta");
    EXPECT_NE(pages.Pages(0).Canvas, nullptr) << "saving leaves the page open";
}

TEST_F(TEMFPagesTest, FileNamesGetTheExtensionOnlyWithoutAnyDot)
{
    struct Row {
        const char* Given;
        const char* Used;
    };
    // The extension is added only when the whole path has no dot; a dot in a folder name, as in
    // row 3, also keeps the name as given.
    const Row rows[] = {
        /* 1 */ {"report", "report.nbp"},
        /* 2 */ {"report.dat", "report.dat"},
        /* 3 */ {"archive.old/report", "archive.old/report"},
        /* 4 */ {"/tmp/x/report", "/tmp/x/report.nbp"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PreparedReportFileName(r.Given), r.Used);

    TnbEMFPages pages(nullptr);
    AddPage(pages, 9, 0, "file");
    const QString dir = OutputFile("archive.old");
    QDir().mkpath(dir);
    // Because of the folder's dot, the file is written under exactly this name.
    SavePreparedReport(pages, dir + "/report");
    EXPECT_TRUE(QFile::exists(dir + "/report"));
    EXPECT_FALSE(QFile::exists(dir + "/report.nbp"));
    TnbEMFPages loaded(nullptr);
    LoadPreparedReport(loaded, dir + "/report");
    EXPECT_EQ(FirstText(loaded.Pages(0)), "file");
    // A missing file raises Exception and leaves the pages read before in place.
    EXPECT_THROW(LoadPreparedReport(loaded, dir + "/missing"), Exception);
    EXPECT_EQ(loaded.Count(), 1);
    // A folder that does not exist makes saving raise Exception.
    EXPECT_THROW(SavePreparedReport(pages, dir + "/no/such/folder/report"), Exception);
}

TEST_F(TEMFPagesTest, ADamagedFileIsNamedInItsError)
{
    TnbEMFPages source(nullptr);
    AddPage(source, 9, 0, "uno");
    QByteArray bytes = Saved(source);
    // Dropping the last byte puts the end of page 1 past the end of the file.
    bytes.chop(1);
    const QString name = OutputFile("danneggiato.nbp");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    TnbEMFPages pages(nullptr);
    try {
        LoadPreparedReport(pages, name);
        FAIL() << "a damaged file was read";
    } catch (const EReadError& error) {
        EXPECT_EQ(error.Message(), "Il file \"" + name + "\" non è un report preparato leggibile: "
                                   "File del report non valido: fine della pagina 1 fuori dal file");
    }
    // The failed load leaves the list as it was, here empty.
    EXPECT_EQ(pages.Count(), 0);
}

TEST_F(TEMFPagesTest, ReorderMovesPagesAndIgnoresAnOrderThatIsNoPermutation)
{
    TnbEMFPages pages(nullptr);
    for (const char* t : {"a", "b", "c"})
        AddPage(pages, 9, 0, t);
    // For each new position Reorder takes the old index of the page to put there: {2, 0, 1} gives
    // c, a, b.
    pages.Reorder({2, 0, 1});
    EXPECT_EQ(FirstText(pages.Pages(0)), "c");
    EXPECT_EQ(FirstText(pages.Pages(1)), "a");
    // {0, 0, 1} repeats an index and {0, 1} is too short; neither is a permutation of three pages,
    // so c, a, b stays.
    pages.Reorder({0, 0, 1});
    pages.Reorder({0, 1});
    EXPECT_EQ(FirstText(pages.Pages(0)), "c");
    EXPECT_EQ(pages.Count(), 3);
}
