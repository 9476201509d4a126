/*
 * Checks the band view and the sub-report view of the report engine. The helpers build a throwaway
 * band with no owner, put a band type in FrameLines and option bits in Flags, and read back either
 * the five option predicates or the popup captions. The tests compare those results, type by type,
 * against tables. Other tests draw a band and a sub-report on a recording canvas and match the
 * recorded calls as text. They also check that destroying a data band drops the dataset named in
 * FormatStr, and they round-trip a sub-report through a stream and through Assign.
 */
#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/Constants.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/objects/SubReportView.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include "support/RecordingCanvas.h"
#include "engine/data/Dataset.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/Report.h"

#include <gtest/gtest.h>

namespace {
// The five option predicates held in one value, so a whole table row is compared at once through
// the defaulted equality.
struct TOptions {
    bool Stretched, NewPage, IfDetailEmpty, MaySplit, FillRows;
    bool operator==(const TOptions&) const = default;
};

// Reads every option predicate of a band of the given type. The table below shows that an option
// comes out true only when the type allows it and its bit is in flags.
TOptions OptionsOf(int bandType, uint16_t flags)
{
    TnbBandView band(nullptr);
    // The band type is kept in FrameLines.
    band.FrameLines = uint16_t(bandType);
    band.Flags = flags;
    return {band.IsStretched(), band.ForceNewPage(), band.PrintIfDetailEmpty(), band.MaySplit(), band.FillWithEmptyRows()};
}
} // namespace

TEST(BandView, OptionsAreInForceOnlyWhereTheBandTypeAllowsThem)
{
    struct Row {
        int Type;
        TOptions Expected; // with every option bit set
    };
    // Flags 31 sets the five low bits. The second check of each row clears them all, so every type
    // must then report all five options off.
    const Row rows[] = {
        /* 0 */ {5, {true, true, true, true, true}},     // master data allows everything
        /* 1 */ {3, {false, false, false, false, false}}, // page footer allows nothing
        /* 2 */ {18, {true, false, false, false, false}},
        /* 3 */ {16, {true, true, false, true, false}},
        /* 4 */ {11, {true, true, false, true, true}},
        /* 5 */ {2, {true, false, false, false, false}},
        /* 6 */ {19, {false, false, false, false, false}},
        /* 7 */ {21, {false, false, false, false, false}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(OptionsOf(rows[i].Type, 31), rows[i].Expected) << "row " << i;
        EXPECT_EQ(OptionsOf(rows[i].Type, 0), (TOptions{})) << "row " << i;
    }
    // 0x105 masks down to 5, so a bit above the low byte changes no option.
    EXPECT_EQ(OptionsOf(5 | 0x100, 31), OptionsOf(5, 31)) << "the band type is the low byte";
}

// A band built with no owner still has its object type set and no display format.
TEST(BandView, ANewBandObjectHasItsTypeCodeAndFormatZero)
{
    TnbBandView band(nullptr);
    EXPECT_EQ(band.ObjectType, otBand);
    EXPECT_EQ(band.Format, 0u);
}

TEST(BandView, DestroyingADataBandReleasesTheDatasetItNames)
{
    StartEngineUnits();
    ResetEngineState();
    TnbReport report;
    TComponent host;
    auto* owned = new TnbDataset(&host);
    auto* free = new TnbDataset(nullptr);
    report.Datasets.Add("Clienti", owned);
    report.Datasets.Add("Ordini", free);
    Engine().ActiveReport = &report;
    for (const char* name : {"Clienti", "Ordini"}) {
        auto band = std::make_unique<TnbBandView>(&report);
        // Type 8 with a dataset name in FormatStr. Each band is destroyed in turn and must take
        // its dataset out of the report's list, whether or not the dataset has an owner.
        band->FrameLines = 8;
        band->FormatStr = name;
        // Destroying the band here, inside the loop, releases each name before the next band
        // exists.
        band.reset();
    }
    EXPECT_EQ(report.Datasets.Count(), 0);
    // The owned dataset is still one of the host's components after its entry has left the list.
    EXPECT_EQ(host.ComponentCount(), 1) << "a dataset with an owner stays alive";
}

namespace {
// A checked item gets a trailing "*", so one list records both the order of the items and which of
// them are ticked.
QStringList PopupCaptions(int bandType, uint16_t flags)
{
    TnbBandView band(nullptr);
    band.FrameLines = uint16_t(bandType);
    band.Flags = flags;
    TnbPopupMenu menu;
    band.AddPopupItems(menu);
    QStringList captions;
    for (const TnbPopupItem& item : menu)
        captions << item.Caption + (item.Checked ? "*" : "");
    return captions;
}

// Each recorded call in its text form, in drawing order, for contains and equality checks.
QStringList Calls(const TRecordingCanvas& canvas)
{
    QStringList calls;
    for (const TCanvasCall& call : canvas.Calls)
        calls << call.ToString();
    return calls;
}
} // namespace

TEST(BandView, ThePopupOffersTheOptionsTheBandTypeAllows)
{
    struct Row {
        int Type;
        uint16_t Flags;
        QStringList Captions;
    };
    // Types that allow no option offer no items at all, not even the leading separator. Otherwise
    // a separator comes first and only the allowed options follow, ticked where their bit is set;
    // row 3 shows this with only boMaySplit.
    const Row rows[] = {
        /* 0 */ {3, 31, {}},
        /* 1 */ {19, 31, {}},
        /* 2 */ {18, 0, {"-", "Adattato"}},
        /* 3 */ {16, boMaySplit, {"-", "Adattato", "Forza pagina nuova", "Banda interrotta*"}},
        /* 4 */ {5, 31,
                 {"-", "Adattato*", "Forza pagina nuova*", "Stampa se i dettagli sono vuoti*", "Banda interrotta*",
                  "Completa l'elenco*"}},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(PopupCaptions(rows[i].Type, rows[i].Flags), rows[i].Captions) << "row " << i;
}

TEST(BandView, DesignDrawingShowsTheStripAndItsCaptionTab)
{
    StartEngineUnits();
    TnbBandView band(nullptr);
    band.X = 5;
    band.Y = 40;
    band.DX = 300;
    band.DY = 20;
    band.FrameLines = btPageHeader;
    TRecordingCanvas canvas;
    band.Draw(canvas);
    const QStringList calls = Calls(canvas);
    // The caption tab sits on top of the strip: 40 - 18 = 22, so its 18 pixel height ends at the
    // band's Y, and it is 130 wide from the band's X.
    EXPECT_TRUE(calls.contains("FillRect 5,22,130,18")) << calls.join(" | ").toStdString();
    // The caption text starts 4 pixels right of and 1 pixel below the tab's corner.
    EXPECT_TRUE(calls.contains("TextOut 9,23 \"" + BandTypeName(btPageHeader) + "\""));
    EXPECT_EQ(band.FrameWidth, 1);
    // The cover region is the band grown by one pixel each way, 301 by 21, united with the tab.
    EXPECT_EQ(band.GetCoverRegion(false), QRegion(5, 40, 301, 21).united(QRect(5, 22, 130, 18)));

    // A vertical band of a cross table writes its name upwards, from below the tab's top.
    band.FrameLines = btTableData;
    TRecordingCanvas vertical;
    band.Draw(vertical);
    const TCanvasCall& text = *std::find_if(vertical.Calls.begin(), vertical.Calls.end(),
                                            [](const TCanvasCall& c) { return c.IsText(); });
    // An escapement of 900 turns the text a quarter turn so it runs upwards, and the text sits 15
    // pixels left of the band.
    EXPECT_EQ(text.Font.Escapement, 900);
    EXPECT_EQ(text.X, 5 - 15);
    // The width is measured with the rotation removed. The baseline starts that width plus 4 below
    // the band's top, so the upward text ends 4 pixels below the top.
    TRecordingCanvas measure;
    measure.Font = text.Font;
    measure.Font.Escapement = 0;
    EXPECT_EQ(text.Y, 40 + 4 + measure.TextWidth(BandTypeName(btTableData)));
}

TEST(BandView, TheDesignerPageGivesHorizontalBandsItsWidth)
{
    StartEngineUnits();
    TnbReport report;
    TnbPage* page = report.Pages->Pages(0); // A4 portrait: 793 x 1122 pixels
    // A designer stub whose only job is to hand out the chosen page.
    struct TDesigner : TnbDesigner {
        TnbPage* Page;
        TnbPage* CurrentPage() override { return Page; }
        void TemplateLoaded() override {}
        void ViewChanged(TnbView*) override {}
    } designer;
    designer.Page = page;
    Globals().ActiveDesigner = &designer;
    TnbBandView band(nullptr);
    band.X = 50;
    band.DX = 10;
    TRecordingCanvas canvas;
    // The band is drawn once with its default type and once as a table header. After both draws it
    // spans the page's full 793 by 1122 pixels from the origin.
    band.Draw(canvas);
    band.FrameLines = btTableHeader;
    band.Draw(canvas);
    // Cleared before the checks so the global never points at the stack designer once the test
    // ends.
    Globals().ActiveDesigner = nullptr;
    EXPECT_EQ(band.X, 0);
    EXPECT_EQ(band.DX, 793);
    EXPECT_EQ(band.Y, 0);
    EXPECT_EQ(band.DY, 1122);
}

TEST(SubReportView, DrawsThePageItShowsAndKeepsItInItsRecord)
{
    StartEngineUnits();
    TnbSubReportView sub(nullptr);
    sub.Deleting = 1;
    sub.X = 10;
    sub.Y = 10;
    sub.DX = 200;
    sub.DY = 30;
    sub.PageIndex = 2;
    TRecordingCanvas canvas;
    sub.Draw(canvas);
    const QStringList calls = Calls(canvas);
    // The frame ends one pixel past X + DX and Y + DY: 10 + 200 + 1 = 211 and 10 + 30 + 1 = 41.
    EXPECT_TRUE(calls.contains("Rectangle 10,10,211,41")) << calls.join(" | ").toStdString();
    // The caption is written 2 pixels inside the corner and clipped, and the zero-based page index
    // 2 appears as page 3.
    EXPECT_TRUE(calls.contains("ExtTextOut 12,12 clip 10,10,201,31 \"SottoReport in pagina 3\""));

    TMemoryStream common, record;
    sub.TnbView::SaveToStream(common);
    sub.SaveToStream(record);
    // The sub-report's record is the common view record plus four bytes, and loading it back
    // restores the page index.
    EXPECT_EQ(record.Size(), common.Size() + 4);
    TnbSubReportView copy(nullptr);
    copy.Deleting = 1;
    record.SetPosition(0);
    copy.LoadFromStream(record);
    EXPECT_EQ(copy.PageIndex, 2);
    TnbSubReportView assigned(nullptr);
    assigned.Deleting = 1;
    assigned.Assign(sub);
    EXPECT_EQ(assigned.PageIndex, 2);
    TnbBandView band(nullptr);
    // Assigning from an object of another kind is refused with EInvalidCast.
    EXPECT_THROW(assigned.Assign(band), EInvalidCast);
}
