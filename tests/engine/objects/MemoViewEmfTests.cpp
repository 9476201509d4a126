// Text objects drawn with the real fonts on the metafile recorder: line breaks and placements
// read back from the recorded text records, and the page judged by emf2svg-conv.

#include "engine/layout/Band.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfReader.h"
#include "platform/gui/TextMeasure.h"

#include "platform/metafile/EmfTestSupport.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

// One text record read back from the metafile; Width lets a test find where the run ends on the
// page.
struct TRun {
    QString Text;
    QPoint Reference;
    uint32_t Options;
    QRect Clip;
    int Width; // the sum of the recorded advances
};

// Walks every record and keeps only the wide-character extended text outputs. Each becomes a TRun
// whose width is the sum of its per-character X advances.
std::vector<TRun> TextRuns(const QByteArray& emf)
{
    std::vector<TRun> runs;
    const TEmfRecords records(emf);
    for (const TEmfRecord& r : records) {
        if (r.Type != Emf::EMR_EXTTEXTOUTW)
            continue;
        const TEmfTextRun run = TEmfRecords::TextRun(r);
        int width = 0;
        for (uint32_t i = 0; i < run.Chars; ++i)
            width += run.AdvanceX(i);
        runs.push_back({run.Text(), run.Reference, run.Options, run.Rectangle, width});
    }
    return runs;
}

// Each test gets a report with a single empty page at 96 pixels per inch in engine mode 1.
// TearDown resets the engine state so none of this carries over into other tests.
class TMemoEmfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        Engine().ScreenPixelsPerInch = 96;
        Engine().EngineMode = 1;
        Report = std::make_unique<TnbReport>();
        // Clearing first leaves the page holding only the objects a test adds.
        Report->Pages->Clear();
        Page = Report->Pages->Add();
    }
    void TearDown() override { ResetEngineState(); }

    // Creates a text object owned by the report and places it on the page. It gets one memo entry
    // per line, and its design height equals its height.
    TnbMemoView* AddMemo(int x, int y, int dx, int dy, const QStringList& lines)
    {
        auto* memo = new TnbMemoView(Report.get());
        Page->Objects.push_back(memo);
        memo->X = x;
        memo->Y = y;
        memo->DX = dx;
        memo->DY = dy;
        memo->DesignDY = dy;
        for (const QString& line : lines)
            memo->Memo.Add(line);
        return memo;
    }
    void DrawAll(TCanvas& canvas)
    {
        for (TnbView* view : Page->Objects) {
            // The static cast relies on AddMemo being the only way objects reach this page.
            auto* memo = static_cast<TnbMemoView*>(view);
            memo->DrawMode = dmDraw;
            memo->Draw(canvas);
        }
    }

    std::unique_ptr<TnbReport> Report;
    TnbPage* Page = nullptr;
};

const QString kParagraph = QStringLiteral(
    "Il presente documento riepiloga le fatture emesse nel corso dell'anno, suddivise per cliente "
    "e per data di scadenza, con gli importi già pagati.");

} // namespace

TEST_F(TMemoEmfTest, WordWrapWithArialKeepsEveryCharacterAndEachLineWithinTheWidth)
{
    TnbMemoView* memo = AddMemo(20, 20, 180, 200, {kParagraph});
    memo->Flags = flWordWrap;
    memo->Font.SetSize(10);
    TRecordingCanvas canvas;
    // Measure mode fills DisplayLines and TextExtent without painting.
    memo->DrawMode = dmMeasure;
    memo->Draw(canvas);
    const QStringList lines = memo->DisplayLines.ToQStringList();
    ASSERT_GT(lines.size(), 2);
    // Joined back, the lines give the paragraph exactly, so the wrap drops no character and keeps
    // the blanks at the line ends.
    EXPECT_EQ(lines.join(QString()), kParagraph);
    // The usable width leaves GapX on both sides.
    const int width = 180 - 2 * memo->GapX;
    const TMeasuredFont& arial = TextMeasure::Font(memo->Font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_LT(arial.TextWidth(lines[i]), width) << "line " << i;
        if (i + 1 < lines.size()) {
            const QChar last = lines[i].back();
            EXPECT_TRUE(last == u' ' || last == u',' || last == u'-' || last == u'.') << "line " << i << " breaks after a word";
            // The next word with the character after it would not have fitted.
            const qsizetype blank = lines[i + 1].indexOf(u' ');
            // The first word of the next line together with its blank, or the whole line if it has
            // no blank.
            const QString next = blank < 0 ? lines[i + 1] : lines[i + 1].left(blank + 1);
            EXPECT_GE(arial.TextWidth(lines[i] + next), width) << "line " << i;
        }
    }
    // A count of n lines gives n * 15 + 2; six lines, for instance, give 92.
    EXPECT_EQ(memo->TextExtent, int(lines.size()) * 15 + 2) << "Arial 10 lines are 15 pixels apart";
}

TEST_F(TMemoEmfTest, PageOfTextObjectsRecordsTheSameRunsAsTheCanvasSawAndPassesTheStrictParser)
{
    TnbMemoView* left = AddMemo(20, 20, 300, 60, {kParagraph});
    left->Flags = flWordWrap;
    left->FrameLines = flAll;
    TnbMemoView* right = AddMemo(20, 100, 300, 20, {"Totale: € 1.234,50"});
    right->Alignment = taRight;
    right->Font.Name = "Times New Roman";
    right->Font.SetSize(12);
    right->Font.Style = fsBold;
    right->FillColor = 0xE0E0E0;
    TnbMemoView* centre = AddMemo(20, 130, 300, 40, {"Centrato", "su due righe"});
    centre->Alignment = taCenter | taMiddle;
    centre->Font.Name = "Courier New";
    TnbMemoView* justify = AddMemo(20, 180, 300, 80, {kParagraph});
    justify->Flags = flWordWrap;
    justify->Alignment = taJustify;
    justify->FrameLines = flBottom | flTop;
    justify->FrameWidth = 2;
    TnbMemoView* turned = AddMemo(340, 20, 40, 200, {"Testo girato", "seconda"});
    turned->Alignment = taTurned | taCenter;
    turned->FrameLines = flAll;

    // The same page is drawn twice, once on the recording canvas and once on the metafile, so the
    // two lists of text outputs can be compared in order.
    TRecordingCanvas recording;
    DrawAll(recording);

    TMetafile mf;
    mf.SetWidth(400);
    mf.SetHeight(300);
    {
        TMetafileCanvas canvas(mf);
        DrawAll(canvas);
    }
    const std::vector<TRun> runs = TextRuns(mf.Data());
    const std::vector<TCanvasCall> calls = recording.TextCalls();
    ASSERT_EQ(runs.size(), calls.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].Text, calls[i].Text) << "run " << i;
        EXPECT_EQ(runs[i].Reference, QPoint(calls[i].X, calls[i].Y)) << "run " << i;
        // The clip flag is in the record exactly when the canvas call had a clip rectangle, and
        // the rectangle is compared only in that case.
        EXPECT_EQ(runs[i].Options & ETO_CLIPPED, calls[i].HasClip ? ETO_CLIPPED : 0u) << "run " << i;
        if (calls[i].HasClip) {
            EXPECT_EQ(runs[i].Clip, calls[i].Rect) << "run " << i;
        }
    }
    // The right-aligned run ends at X + DX - 1 - GapX by the advances the metafile holds.
    const auto total = std::find_if(runs.begin(), runs.end(), [](const TRun& r) { return r.Text.startsWith("Totale"); });
    ASSERT_NE(total, runs.end());
    // With a right gap of 2 the run must end at 20 + 300 - 1 - 2 = 317.
    EXPECT_EQ(total->Reference.x() + total->Width, 20 + 300 - 1 - 2);

    const QString path = EmfTest::OutputPath(QStringLiteral("memo-page.emf"));
    mf.SaveToFile(path);
    QString svg;
    // An empty message from the converter means it accepted the saved file, and the text of the
    // centred object must reach the SVG.
    EXPECT_EQ(EmfTest::Emf2Svg(path, &svg), "");
    EXPECT_TRUE(svg.contains(QStringLiteral("Centrato")));
}
