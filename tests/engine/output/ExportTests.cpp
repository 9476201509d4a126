// Export through a filter: what a filter is sent, in which order, and what happens to the file.

#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/output/Export.h"
#include "engine/Globals.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Preparation.h"
#include "engine/output/ProgressForm.h"
#include "engine/Report.h"
#include "platform/gui/Dialogs.h"
#include "platform/metafile/EmfWriter.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include "support/FakePage.h"
#include "platform/metafile/EmfTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <vector>

namespace {
// What the recording filter does at its steps, set by each test.
struct TFilterScript {
    // What Setup returns; false stops the export after Setup, with no page sent and the file left
    // as it was.
    bool SetupResult = true;
    int CancelAtPage = 0; // 1-based: Cancel is pressed while this page is sent
    // 1-based page at whose BeginPage the filter throws Exception.
    int ThrowAtPage = 0;
    // Every call in order, including the destructor's line, which the stream does not get.
    QStringList Log;
};
// The engine creates filters itself from a class, given only a stream, so the script reaches them
// through this pointer, set in SetUp and cleared in TearDown.
TFilterScript* gScript = nullptr;

// Logs every call it receives and writes the same lines to its stream.
class TRecordingFilter : public TnbExportFilter {
public:
    explicit TRecordingFilter(TStream& stream) : TnbExportFilter(stream) { Note("create"); }
    // Only the log gets destroy, so the file holds every logged line but the last.
    ~TRecordingFilter() override { gScript->Log << "destroy"; }

    bool Setup() override
    {
        // Logs whether a report is attached and the target's base name, so both can be checked.
        Note(QStringLiteral("Setup %1 %2").arg(Report ? "report" : "none", QFileInfo(FileName).fileName()));
        return gScript->SetupResult;
    }
    void EndDocument() override { Note("EndDocument"); }
    void BeginPage(int32_t width, int32_t height) override
    {
        // Pages are counted from 1, so CancelAtPage and ThrowAtPage match the page being begun.
        ++FPage;
        Note(QStringLiteral("BeginPage %1x%2").arg(width).arg(height));
        if (FPage == gScript->CancelAtPage)
            ProgressFilterForm->Cancel();
        if (FPage == gScript->ThrowAtPage)
            throw Exception(QStringLiteral("filtro guasto"));
    }
    void EndPage() override { Note("EndPage"); }
    void AddText(int32_t x, int32_t y, const QString& text, const TFontDesc& font) override
    {
        // One line per run: position, text, face, height, style bits and colour as six hex digits.
        // In the tables bold gives s1, italic s2, and bold with italic and underline s7.
        Note(QStringLiteral("%1,%2 %3 %4 %5 s%6 c%7")
                 .arg(x)
                 .arg(y)
                 .arg(text, font.Name)
                 .arg(font.Height)
                 .arg(font.Style)
                 .arg(font.Color, 6, 16, QChar(u'0')));
    }

private:
    void Note(const QString& line)
    {
        gScript->Log << line;
        // Each note reaches the stream as a UTF-8 line, so the file can be compared with the log.
        const QByteArray bytes = line.toUtf8() + '\n';
        Stream.WriteBuffer(bytes.constData(), bytes.size());
    }
    int FPage = 0;
};

// A separate class the table never registers, so its export has no description.
class TUnlistedFilter : public TRecordingFilter {
public:
    using TRecordingFilter::TRecordingFilter;
};

// A page written record by record, so that fonts, weights and positions are exactly as given.
class TPageWriter {
public:
    // The writer's page is 794 x 1123, which the filter receives as BeginPage 794x1123.
    TPageWriter() : FWriter(794, 1123) {}
    void Font(const QString& face, int height, int weight = 400, bool italic = false, bool underline = false)
    {
        TLogFont f;
        f.FaceName = face;
        f.Height = height;
        f.Weight = weight;
        f.Italic = italic;
        f.Underline = underline;
        // Each font gets the next handle, is selected at once and raises the handle count, so the
        // runs that follow use it; handles start at 1.
        FWriter.CreateFont(FNext, f);
        FWriter.SelectObject(FNext);
        FWriter.SetHandleCount(++FNext);
    }
    void Color(uint32_t colorRef) { FWriter.SetTextColor(colorRef); }
    void Text(int x, int y, const QString& text)
    {
        // Every character advances 7 units, and the bounds are 7 per character wide and 16 high.
        const std::vector<int> dx(size_t(text.size()), 7);
        FWriter.ExtTextOutW(QRect(x, y, 7 * int(text.size()), 16), QPoint(x, y), 0, nullptr, text, dx.data());
    }
    QByteArray Finish() { return FWriter.Finish(); }

private:
    TEmfWriter FWriter;
    uint32_t FNext = 1;
};

using TDraw = std::function<void(TPageWriter&)>;

// Each test its own target: the tests of this program run in parallel processes.
QString FileName()
{
    return QStringLiteral("export_%1.txt").arg(::testing::UnitTest::GetInstance()->current_test_info()->name());
}

QByteArray FileContents(const QString& name)
{
    QFile f(name);
    // A missing file reads as (missing), which matches no content expected.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    // ASSERT_TRUE ends only this helper on failure; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TExportTest : public ::testing::Test {
public: // the rows of a table arrange the fixture
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        gScript = &Script;
        // The table count is saved so TearDown drops every filter the test registers, this one
        // included.
        FSavedCount = ExportFilterCount;
        RegisterExportFilter(ExportFilterClassOf<TRecordingFilter>(), "Testo registrato", "*.txt");
        Report.ShowProgress = false;
        // No design pages; tests add output pages or fake design pages as they need.
        Report.Pages->Clear();
    }
    void TearDown() override
    {
        ExportFilterCount = FSavedCount;
        gScript = nullptr;
    }
    void AddPage(const TDraw& draw)
    {
        TPageWriter w;
        draw(w);
        AddPageBytes(w.Finish());
    }
    void AddPageBytes(const QByteArray& bytes)
    {
        // Pages go straight into EMFPages, so the export finds them ready and prepares nothing.
        auto page = std::make_unique<TnbOutputPage>();
        page->Metafile.AssignRecorded(bytes);
        Report.EMFPages->Items.push_back(std::move(page));
    }
    // Exports to a file that held "vecchio" before; returns the error text, empty when none.
    QString Export(TnbExportFilterClass filterClass = ExportFilterClassOf<TRecordingFilter>())
    {
        Target = EmfTest::OutputPath(FileName());
        // The target holds vecchio beforehand, so a replaced file can be told from one left alone.
        WriteFile(Target, "vecchio");
        try {
            Report.ExportTo(filterClass, Target);
        } catch (const Exception& e) {
            // Errors come back as text so table rows can compare them.
            return e.Message();
        }
        return QString();
    }
    // Nothing but the target: no temporary file is left behind.
    QStringList LeftOver() const
    {
        const QString name = QFileInfo(Target).fileName();
        // Any other file in the output folder whose name starts with the target's counts as left
        // over.
        QStringList names = QDir(QStringLiteral(NB_TEST_OUTPUT_DIR)).entryList({name + "*"}, QDir::Files);
        names.removeAll(name);
        return names;
    }

    TFilterScript Script;
    TScopedRecordingUserInterface Ui;
    TnbReport Report;
    QString Target;

private:
    int FSavedCount = 0;
};
} // namespace

TEST_F(TExportTest, TheFilterReceivesEachPagesRunsInPositionOrderWithTheirFonts)
{
    struct Row {
        const char* Name;
        TDraw Draw;
        QStringList Runs; // the AddText lines of the page
    };
    // Runs are sent sorted by y, then by x, whatever the drawing order. The last row gives
    // (-30,-20), (3,-20), (0,0), (-5,10), (-2,10).
    const std::vector<Row> rows = {
        {"top to bottom, then left to right",
         [](TPageWriter& w) {
             w.Font("Arial", -13);
             w.Text(120, 40, "b");
             w.Text(10, 200, "c");
             w.Text(10, 40, "a");
         },
         {"10,40 a Arial -13 s0 c000000", "120,40 b Arial -13 s0 c000000", "10,200 c Arial -13 s0 c000000"}},
        {"of two runs at one point the first drawn is sent",
         [](TPageWriter& w) {
             w.Font("Arial", -13);
             w.Text(50, 50, "primo");
             w.Text(50, 50, "secondo");
         },
         {"50,50 primo Arial -13 s0 c000000"}},
        {"weight 600 is not bold, 700 is",
         [](TPageWriter& w) {
             w.Font("Arial", -13, 600);
             w.Text(10, 10, "seicento");
             w.Font("Arial", -13, 700);
             w.Text(10, 30, "settecento");
         },
         {"10,10 seicento Arial -13 s0 c000000", "10,30 settecento Arial -13 s1 c000000"}},
        {"italic, underline and colour as current at the run",
         [](TPageWriter& w) {
             w.Font("Times New Roman", 20, 700, true, true);
             w.Color(0x0000FF);
             w.Text(5, 5, "rosso");
             w.Font("Courier New", -16, 400, true);
             w.Color(0xFF0000);
             w.Text(5, 25, "blu");
         },
         {"5,5 rosso Times New Roman 20 s7 c0000ff", "5,25 blu Courier New -16 s2 cff0000"}},
        {"negative positions sort by their value",
         [](TPageWriter& w) {
             w.Font("Arial", -13);
             w.Text(-5, 10, "d");
             w.Text(3, -20, "b");
             w.Text(-30, -20, "a");
             w.Text(-2, 10, "e");
             w.Text(0, 0, "c");
         },
         {"-30,-20 a Arial -13 s0 c000000", "3,-20 b Arial -13 s0 c000000", "0,0 c Arial -13 s0 c000000",
          "-5,10 d Arial -13 s0 c000000", "-2,10 e Arial -13 s0 c000000"}},
        {"a page without text", [](TPageWriter&) {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Log and pages are reset per row, since all rows share one fixture.
        Script.Log.clear();
        Report.EMFPages->Clear();
        AddPage(row.Draw);
        ASSERT_EQ(Export(), "");
        // Every export runs create, Setup, one BeginPage, the runs, EndPage, EndDocument and
        // destroy, in that order.
        const QStringList expected =
            QStringList{"create", "Setup report " + FileName(), "BeginPage 794x1123"} + row.Runs
            + QStringList{"EndPage", "EndDocument", "destroy"};
        EXPECT_EQ(Script.Log, expected);
        // The file is what the filter wrote.
        EXPECT_EQ(FileContents(Target), (expected.mid(0, expected.size() - 1).join('\n') + '\n').toUtf8());
    }
}

TEST_F(TExportTest, EveryPageInOrderWithTheProgressWindowAndCancel)
{
    for (const char* name : {"uno", "due", "tre"})
        AddPage([name](TPageWriter& w) {
            w.Font("Arial", -13);
            w.Text(1, 1, name);
        });
    ASSERT_EQ(Export(), "");
    // Each of the three pages begins once, and their runs come in page order.
    EXPECT_EQ(Script.Log.filter("BeginPage").size(), 3);
    EXPECT_EQ(Script.Log.filter(",1 ").join('|'),
              "1,1 uno Arial -13 s0 c000000|1,1 due Arial -13 s0 c000000|1,1 tre Arial -13 s0 c000000");
    EXPECT_EQ(ProgressFilterForm, nullptr) << "the window exists during the export only";
    // The report holds no filter after the export.
    EXPECT_EQ(Report.ExportFilter, nullptr);

    // Cancel while the second page is sent: that page ends, no other begins, and the document ends.
    Script.Log.clear();
    Script.CancelAtPage = 2;
    ASSERT_EQ(Export(), "");
    EXPECT_EQ(Script.Log.filter(QRegularExpression("^(Begin|End)")),
              (QStringList{"BeginPage 794x1123", "EndPage", "BeginPage 794x1123", "EndPage", "EndDocument"}));
    EXPECT_EQ(FileContents(Target), "vecchio") << "a cancelled export leaves the file as it was";
    // A cancelled export leaves no temporary file either.
    EXPECT_EQ(LeftOver(), QStringList());
}

TEST_F(TExportTest, AnExportThatDoesNotCompleteLeavesTheFileAsItWas)
{
    // Text without a selected font still makes a page the rows below can export.
    AddPage([](TPageWriter& w) { w.Text(1, 1, "testo"); });
    struct Row {
        const char* Name;
        std::function<void(TExportTest&)> Arrange;
        QString Error; // a part of the error raised; empty: none
        QStringList Log;
    };
    // In every row the filter is destroyed without EndPage or EndDocument, and the target keeps
    // its old contents.
    const std::vector<Row> rows = {
        {"Setup answers false",
         [](TExportTest& t) { t.Script.SetupResult = false; },
         "",
         {"create", "Setup report " + FileName(), "destroy"}},
        {"the filter fails on a page",
         [](TExportTest& t) { t.Script.ThrowAtPage = 1; },
         "filtro guasto",
         {"create", "Setup report " + FileName(), "BeginPage 794x1123", "destroy"}},
        {"a text record whose characters lie outside it",
         [](TExportTest& t) {
             TPageWriter w;
             w.Text(1, 1, "rotto");
             QByteArray bytes = w.Finish();
             // The character count of the one text record (after the 108-byte header) is raised
             // past the record's end.
             const qsizetype at = 108 + 44;
             // Checks that the record at offset 108 is the text record before changing it.
             ASSERT_EQ(Emf::Get32(reinterpret_cast<const uint8_t*>(bytes.constData()) + 108), Emf::EMR_EXTTEXTOUTW);
             Emf::Put32(reinterpret_cast<uint8_t*>(bytes.data()) + at, 100000);
             t.Report.EMFPages->Clear();
             t.AddPageBytes(bytes);
         },
         "testo fuori dal record",
         {"create", "Setup report " + FileName(), "BeginPage 794x1123", "destroy"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // A fresh script per row, so a SetupResult or ThrowAtPage from an earlier row does not
        // carry over.
        Script = TFilterScript();
        row.Arrange(*this);
        const QString error = Export();
        if (row.Error.isEmpty())
            EXPECT_EQ(error, "");
        else
            EXPECT_TRUE(error.contains(row.Error)) << error.toStdString();
        EXPECT_EQ(Script.Log, row.Log);
        EXPECT_EQ(FileContents(Target), "vecchio");
        // No row may leave a temporary file behind.
        EXPECT_EQ(LeftOver(), QStringList());
    }
}

TEST_F(TExportTest, AReportWithoutPagesIsPreparedFirst)
{
    QStringList buildLog;
    // With no output pages the export prepares the report first; the fake design page yields two
    // pages whose runs are 0 and 1 at 0,0.
    auto* page = new TFakePage(&Report, buildLog, 2, "A");
    Report.Pages->Append(std::unique_ptr<TnbPage>(page));
    ASSERT_EQ(Export(), "");
    EXPECT_EQ(Script.Log.filter("BeginPage").size(), 2);
    EXPECT_EQ(Script.Log.filter(",").join('|'), "0,0 0 Arial -13 s0 c000000|0,0 1 Arial -13 s0 c000000");
    // The prepared pages replace the target's old contents.
    EXPECT_NE(FileContents(Target), "vecchio");

    // A failed preparation shows its error; the filter is sent no page and the file stays.
    Report.EMFPages->Clear();
    Script.Log.clear();
    // Preparation now fails while an output page is produced.
    page->OnOutputPage = [](int) { SetPreparationError("Campo sconosciuto"); };
    // The failure is not raised from ExportTo, so Export returns no error.
    ASSERT_EQ(Export(), "");
    EXPECT_EQ(Script.Log, (QStringList{"create", "Setup report " + FileName(), "EndDocument", "destroy"}));
    ASSERT_EQ(Ui.Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Ui.Messages[0].Caption, "Errore");
    EXPECT_TRUE(Ui.Ui.Messages[0].Text.contains("Campo sconosciuto"));
    EXPECT_EQ(FileContents(Target), "vecchio");
    EXPECT_FALSE(Engine().PreparationFailed) << "the next preparation starts clean";
}

TEST_F(TExportTest, TheTableNamesTheDescriptionAndHoldsThirtyTwoFilters)
{
    AddPage([](TPageWriter& w) { w.Text(1, 1, "x"); });
    std::vector<QString> labels;
    // Each progress form is a spy that records caption and label when it runs, one entry per
    // export.
    SetProgressFormFactories({}, [&labels] {
        struct TLabelSpy : TProgressFilterForm {
            std::vector<QString>* Labels;
            void RunModal() override
            {
                Labels->push_back(Caption() + " / " + Label());
                TProgressFilterForm::RunModal();
            }
        };
        auto form = std::make_unique<TLabelSpy>();
        form->Labels = &labels;
        return form;
    });
    ASSERT_EQ(Export(), "");
    ASSERT_EQ(Export(ExportFilterClassOf<TUnlistedFilter>()), "") << "a filter not in the table is used all the same";
    // The factory captures labels by reference; clearing it keeps it from outliving this test.
    SetProgressFormFactories({}, {});
    // The unlisted filter's label is empty, as the table holds no description for it.
    EXPECT_EQ(labels, (std::vector<QString>{"Esportazione... / Testo registrato", "Esportazione... / "}));

    // Fills the table up to kMaxExportFilters; TearDown restores the count afterwards.
    while (ExportFilterCount < kMaxExportFilters)
        RegisterExportFilter(ExportFilterClassOf<TUnlistedFilter>(), "altro", "*.alt");
    try {
        RegisterExportFilter(ExportFilterClassOf<TUnlistedFilter>(), "Trentatreesimo", "*.x");
        ADD_FAILURE() << "a 33rd filter was registered";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Impossibile registrare il filtro di esportazione \"Trentatreesimo\": la tabella dei filtri è piena.");
    }
    // The refused registration leaves the count at the limit.
    EXPECT_EQ(ExportFilterCount, kMaxExportFilters);
}

TEST(ExportZeroPad, PrependsZerosUpToTheWidth)
{
    struct Row {
        const char* Name;
        QString Got, Expected;
    };
    // Zeros go on the left up to the width; a longer string comes back as it is, and an empty one
    // becomes all zeros.
    const Row rows[] = {
        {"123 to ten", ZeroPad("123", 10), "0000000123"},
        {"already ten", ZeroPad("1234567890", 10), "1234567890"},
        {"longer stays", ZeroPad("12345678901", 10), "12345678901"},
        {"empty", ZeroPad("", 3), "000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Got, row.Expected);
    }
}
