/*
 * Exercises TnbView and its memo and picture subclasses. It covers how a new object picks its
 * default name from the objects already on the report's pages, and how Assign and FindView treat
 * names. It also checks how the background, frame and design-mode corner marks reach a recording
 * canvas. The rest writes the base record to a stream and reads it back, including older template
 * versions and refused geometry. Each test starts from a fresh engine state and a report holding
 * one empty page, to which AddView appends views.
 */
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/objects/PictureView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "engine/objects/View.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "platform/locale/Win1252.h"

#include "support/RecordBytes.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class TViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        Report = std::make_unique<TnbReport>();
        // Clearing and then adding leaves exactly one page, so Page is the only place AddView puts
        // objects.
        Report->Pages->Clear();
        Page = Report->Pages->Add();
    }
    // Tests change EngineMode, SuppressDrawing, TemplateVersion and ActiveView through Engine();
    // resetting here keeps those settings from reaching the next test.
    void TearDown() override { ResetEngineState(); }

    template <class T> T* AddView()
    {
        // The view is named in its constructor, before it joins the page, so the naming sees only
        // the objects already there.
        auto* view = new T(Report.get());
        Page->Objects.push_back(view);
        return view;
    }

    std::unique_ptr<TnbReport> Report;
    TnbPage* Page = nullptr;
};

// A view with geometry and a frame, for the drawing primitives.
void Place(TnbView& v, int x, int y, int dx, int dy, uint16_t lines, int width)
{
    v.X = x;
    v.Y = y;
    v.DX = dx;
    v.DY = dy;
    v.FrameLines = lines;
    v.FrameWidth = width;
}

} // namespace

// ---- naming ----

TEST_F(TViewTest, NewObjectsTakeTheFirstFreeNumberIgnoringCase)
{
    // Memo1 and memo2 are taken, and the lower-case memo2 still holds number 2, so a third memo
    // constructed off the page gets Memo3.
    AddView<TnbMemoView>()->Name = "Memo1";
    AddView<TnbMemoView>()->Name = "memo2";
    TnbMemoView third(Report.get());
    EXPECT_EQ(third.Name, "Memo3");

    TnbMemoView orphan(nullptr);
    EXPECT_EQ(orphan.Name, "Memo1") << "without a report the first candidate is taken";

    // The prefix follows the class name passed in: TnbPictureView gives Picture as TnbMemoView
    // gives Memo. No Picture-named object exists yet, hence 1.
    TnbView plain(Report.get(), QStringLiteral("TnbPictureView"));
    EXPECT_EQ(plain.Name, "Picture1");
}

TEST_F(TViewTest, FindViewSearchesEveryPageAndSkipsTheExceptedObject)
{
    TnbMemoView* a = AddView<TnbMemoView>();
    TnbPage* second = Report->Pages->Add();
    auto* b = new TnbMemoView(Report.get());
    b->Name = "Totale";
    second->Objects.push_back(b);

    // Names match without regard to case, and the view on the second page is found, so every page
    // is searched.
    EXPECT_EQ(FindView(Report.get(), "TOTALE", nullptr), b);
    // Passing b as the excepted object hides it even though its name matches.
    EXPECT_EQ(FindView(Report.get(), "totale", b), nullptr);
    EXPECT_EQ(FindView(Report.get(), a->Name, nullptr), a);
    // Without a report there is nothing to search.
    EXPECT_EQ(FindView(nullptr, a->Name, nullptr), nullptr);
    EXPECT_EQ(FindView(Report.get(), "Nessuno", nullptr), nullptr);
}

TEST_F(TViewTest, AssignCopiesTheFieldsButNeverAnotherObjectsName)
{
    TnbMemoView* source = AddView<TnbMemoView>();
    Place(*source, 10, 20, 30, 40, flLeft | flTop, 3);
    source->Flags = 7;
    source->FrameColor = 0x123456;
    source->FrameStyle = 2;
    source->FillColor = 0xFF;
    source->Format = 0x01000000;
    source->FormatStr = "0.00";
    source->Memo.Add("[Totale]");
    source->Visible = 0;
    source->Selected = 1;
    source->Font.Name = "Courier New";
    source->Font.SetSize(12);
    source->Font.Style = fsBold | fsItalic;
    source->Font.Color = 0xFF0000;
    source->Alignment = taCenter | taMiddle;
    source->HighlightCondition = "[Importo] > 100";
    source->HighlightEnabled = 1;
    source->HighlightFillColor = 0x00FFFF;

    // target is created second, so its own name is Memo2 and differs from the source's Memo1.
    TnbMemoView* target = AddView<TnbMemoView>();
    const QString ownName = target->Name;
    target->Assign(*source);
    EXPECT_EQ(target->Name, ownName) << "the source's name belongs to an object of the same report";
    EXPECT_EQ(QRect(target->X, target->Y, target->DX, target->DY), QRect(10, 20, 30, 40));
    EXPECT_EQ(target->FrameLines, flLeft | flTop);
    EXPECT_EQ(target->FrameWidth, 3);
    EXPECT_EQ(target->Flags, 7);
    EXPECT_EQ(target->FrameColor, 0x123456);
    EXPECT_EQ(target->FrameStyle, 2);
    EXPECT_EQ(target->FillColor, 0xFF);
    EXPECT_EQ(target->Format, 0x01000000u);
    EXPECT_EQ(target->FormatStr, "0.00");
    EXPECT_EQ(target->Memo.ToQStringList(), QStringList{"[Totale]"});
    EXPECT_EQ(target->Visible, 0);
    EXPECT_EQ(target->Selected, 1);
    EXPECT_EQ(target->Font.Name, "Courier New");
    EXPECT_EQ(target->Font.Size(), 12);
    EXPECT_EQ(target->Font.Style, fsBold | fsItalic);
    EXPECT_EQ(target->Font.Color, 0xFF0000);
    EXPECT_EQ(target->Alignment, taCenter | taMiddle);
    EXPECT_EQ(target->HighlightCondition, "[Importo] > 100");
    EXPECT_EQ(target->HighlightEnabled, 1);
    EXPECT_EQ(target->HighlightFillColor, 0x00FFFF);

    TnbMemoView stranger(nullptr);
    stranger.Name = "Esterno";
    // stranger has no report and sits on no page, so its name is free in the report.
    target->Assign(stranger);
    EXPECT_EQ(target->Name, "Esterno") << "a name no object of the report bears is copied";
}

TEST_F(TViewTest, NewObjectDefaults)
{
    TnbMemoView memo(Report.get());
    EXPECT_EQ(memo.ObjectType, otMemo);
    EXPECT_EQ(memo.FrameWidth, 1);
    EXPECT_EQ(memo.FillColor, clNone);
    EXPECT_EQ(memo.DesignDY, -1);
    EXPECT_EQ(memo.PendingY, -1);
    EXPECT_EQ(memo.Visible, 1);
    // Only the bits above the low byte are compared; the low byte is left out of the check.
    EXPECT_EQ(memo.Format & 0xFFFFFF00u, 0x200u) << "category text, two decimals";
    EXPECT_EQ(memo.Font.Name, "Arial");
    EXPECT_EQ(memo.Font.Size(), 10);
    EXPECT_EQ(memo.LineHeight, 15) << "2 - the height of Arial 10 at 96 pixels per inch";
    EXPECT_EQ(memo.HighlightStyle, fsBold);
    EXPECT_EQ(memo.HighlightFillColor, clWhite);
    EXPECT_EQ(memo.HighlightEnabled, 0);
}

// ---- drawing primitives ----

TEST_F(TViewTest, CalcInnerRectGapsAndFrameLines)
{
    struct Row {
        int width;
        uint16_t lines;
        int gapX, gapY;
        TnbRect inner; // for X 100, Y 50, DX 80, DY 40
    };
    // Widths up to 1 give gaps 2 and 1 and leave the rect at X, Y, X+DX+1 = 181, Y+DY+1 = 91, with
    // or without lines. From width 4 the gaps are 4 and 2. Each side whose line is set moves in by
    // one pixel at width 4, and left and top by two at width 5. Rows 6 and 7 show the sides act
    // one by one.
    const Row rows[] = {
        /* 0 */ {0, 0, 2, 1, {100, 50, 181, 91}},
        /* 1 */ {0, flAll, 2, 1, {100, 50, 181, 91}},
        /* 2 */ {1, 0, 2, 1, {100, 50, 181, 91}},
        /* 3 */ {1, flAll, 2, 1, {100, 50, 181, 91}},
        /* 4 */ {4, 0, 4, 2, {100, 50, 181, 91}},
        /* 5 */ {4, flAll, 4, 2, {101, 51, 179, 89}}, // (X+1, Y+1, X+DX-1, Y+DY-1)
        /* 6 */ {4, flRight | flBottom, 4, 2, {100, 50, 179, 89}},
        /* 7 */ {4, flLeft | flTop, 4, 2, {101, 51, 181, 91}},
        /* 8 */ {5, flAll, 4, 2, {102, 52, 179, 89}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        TnbView v(nullptr);
        Place(v, 100, 50, 80, 40, rows[i].lines, rows[i].width);
        // CalcInnerRect sets GapX, GapY and InnerRect together from the geometry and the frame
        // fields.
        v.CalcInnerRect();
        EXPECT_EQ(v.GapX, rows[i].gapX) << "row " << i;
        EXPECT_EQ(v.GapY, rows[i].gapY) << "row " << i;
        EXPECT_EQ(v.InnerRect, rows[i].inner) << "row " << i;
    }
}

TEST_F(TViewTest, BackgroundAndFrameWhilePreparing)
{
    // Mode 1 is the preparing mode this test is named for; the next test uses mode 0 for design
    // mode.
    Engine().EngineMode = 1;
    TRecordingCanvas canvas;
    TnbView v(nullptr);
    Place(v, 10, 20, 30, 40, 0, 1);
    // Attaching the canvas also makes v the engine's active view.
    v.AttachCanvas(canvas);
    EXPECT_EQ(Engine().ActiveView, &v);
    v.CalcInnerRect();
    v.PaintBackground();
    v.PaintFrame();
    EXPECT_TRUE(canvas.Calls.empty()) << "no fill and no frame lines paint nothing";

    v.FillColor = 0x00FF00;
    v.FrameLines = flAll;
    v.FrameWidth = 3;
    v.FrameColor = 0x0000FF;
    canvas.Brush.Style = TBrushStyle::bsClear; // as a text draw leaves it
    // Recomputed after the frame changed, so the paints below see the new width and lines.
    v.CalcInnerRect();
    v.PaintBackground();
    v.PaintFrame();
    // For X 10, Y 20, DX 30, DY 40, the frame rectangle ends at X+DX+1 = 41 and Y+DY+1 = 61.
    ASSERT_EQ(canvas.Log(), (QStringList{"FillRect 10,20,30,40", "Rectangle 10,20,41,61"}));
    EXPECT_EQ(canvas.Calls[0].Brush.Color, 0x00FF00);
    // PaintBackground sets the solid brush itself, though the canvas was left with a clear one.
    EXPECT_EQ(canvas.Calls[0].Brush.Style, TBrushStyle::bsSolid);
    EXPECT_EQ(canvas.Calls[1].Pen, (TPenDesc{0x0000FF, 3, TPenStyle::psSolid}));
    // The frame rectangle is drawn with a clear brush, so it does not paint over the fill just
    // made.
    EXPECT_EQ(canvas.Calls[1].Brush.Style, TBrushStyle::bsClear);

    canvas.Clear();
    // Without flBottom only three lines are drawn: right at x 40 (X+DX), left at x 10, top at y
    // 20.
    v.FrameLines = flTop | flRight | flLeft | 0;
    v.PaintFrame();
    EXPECT_EQ(canvas.Log(), (QStringList{"MoveTo 40,20", "LineTo 40,60", "MoveTo 10,20", "LineTo 10,60",
                                         "MoveTo 10,20", "LineTo 40,20"}))
        << "right, left, bottom, top in that order";

    canvas.Clear();
    // With drawing suppressed neither paint reaches the canvas, though fill and frame are still
    // set.
    Engine().SuppressDrawing = true;
    v.PaintBackground();
    v.PaintFrame();
    EXPECT_TRUE(canvas.Calls.empty());
}

TEST_F(TViewTest, DesignModeShowsWhiteInnerRectAndCornerMarks)
{
    Engine().EngineMode = 0;
    TRecordingCanvas canvas;
    TnbView v(nullptr);
    Place(v, 10, 20, 30, 40, 0, 1);
    v.AttachCanvas(canvas);
    v.CalcInnerRect();
    v.PaintBackground();
    v.PaintFrame();
    // With no fill and no frame lines, design mode still fills the inner rect white. It then draws
    // a black 1-pixel corner mark top-left, bottom-left, top-right, bottom-right, with outer
    // corners 10,20 and X+DX-1 = 39, Y+DY-1 = 59 and arms of 3 and 4 pixels.
    const QStringList expected{
        "FillRect 10,20,31,41",
        "MoveTo 10,23", "LineTo 10,20", "MoveTo 10,20", "LineTo 14,20",
        "MoveTo 10,56", "LineTo 10,59", "MoveTo 10,59", "LineTo 14,59",
        "MoveTo 36,20", "LineTo 39,20", "MoveTo 39,20", "LineTo 39,24",
        "MoveTo 36,59", "LineTo 39,59", "MoveTo 39,59", "LineTo 39,55",
    };
    EXPECT_EQ(canvas.Log(), expected);
    EXPECT_EQ(canvas.Calls[0].Brush.Color, clWhite);
    EXPECT_EQ(canvas.Calls[1].Pen.Width, 1);
    EXPECT_EQ(canvas.Calls[1].Pen.Color, clBlack);
}

TEST_F(TViewTest, CoverRegionGrowsWithTheFrameAndWhenExtended)
{
    TnbView v(nullptr);
    Place(v, 10, 20, 30, 40, flAll, 4); // h 2, h1 1
    // Width 4 with all lines grows the region by 2 at left and top and by 1 past X+DX and Y+DY:
    // 10-2 = 8, 20-2 = 18, 40+1 = 41, 60+1 = 61.
    EXPECT_EQ(v.GetCoverRegion(false).boundingRect(), QRect(QPoint(8, 18), QPoint(41, 61)));
    // The extended region reaches 10 pixels further on each side: 8-10 = -2, 18-10 = 8, 41+10 =
    // 51, 61+10 = 71.
    EXPECT_EQ(v.GetCoverRegion(true).boundingRect(), QRect(QPoint(-2, 8), QPoint(51, 71)));
    v.FrameLines = 0;
    // Without frame lines the region is the view plus one pixel: 10..40 by 20..60 inclusive, that
    // is 31 by 41.
    EXPECT_EQ(v.GetCoverRegion(false).boundingRect(), QRect(10, 20, 31, 41));
}

TEST_F(TViewTest, BaseClassHasNoDrawing)
{
    TRecordingCanvas canvas;
    TnbView v(nullptr);
    // Drawing is left to the subclasses; the base class raises Exception.
    EXPECT_THROW(v.Draw(canvas), Exception);
}

// ---- template records ----

TEST_F(TViewTest, BaseRecordRoundTrip)
{
    TnbView source(Report.get());
    Place(source, -5, 7, 300, 25, flLeft | flBottom, 2);
    source.Flags = 0x8001;
    source.FrameColor = 0x112233;
    source.FrameStyle = 4;
    source.FillColor = 0x445566;
    source.Format = 0x0203022C;
    source.FormatStr = "dd/mm/yyyy";
    // The accented letter, the empty line and the bracketed field check that lines keep their
    // characters, empty lines survive and the count holds.
    source.Memo.Add("Riga è uno");
    source.Memo.Add("");
    source.Memo.Add("[Data]");
    source.Visible = 0;
    source.Name = "Data1";

    TMemoryStream stream;
    source.SaveToStream(stream);
    // Saving leaves the engine's template version at 29, the layout the load below follows.
    EXPECT_EQ(Engine().TemplateVersion, 29);
    stream.SetPosition(0);
    TnbView copy(nullptr);
    copy.LoadFromStream(stream);
    // The loader consumes exactly what the saver wrote.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(QRect(copy.X, copy.Y, copy.DX, copy.DY), QRect(-5, 7, 300, 25));
    EXPECT_EQ(copy.Flags, 0x8001);
    EXPECT_EQ(copy.FrameLines, flLeft | flBottom);
    EXPECT_EQ(copy.FrameWidth, 2);
    EXPECT_EQ(copy.FrameColor, 0x112233);
    EXPECT_EQ(copy.FrameStyle, 4);
    EXPECT_EQ(copy.FillColor, 0x445566);
    EXPECT_EQ(copy.Format, 0x0203022Cu);
    EXPECT_EQ(copy.FormatStr, "dd/mm/yyyy");
    EXPECT_EQ(copy.Memo.ToQStringList(), (QStringList{"Riga è uno", "", "[Data]"}));
    EXPECT_EQ(copy.Visible, 0);
    EXPECT_EQ(copy.Name, "Data1");

    // The first bytes are the geometry, little-endian.
    const QByteArray& b = stream.Data();
    // -5 in two's complement is FB FF FF FF and 7 is 07 00 00 00, so X comes first, then Y.
    EXPECT_EQ(b.left(8), QByteArray::fromHex("fbffffff07000000"));
}

TEST_F(TViewTest, OlderRecordsByVersion)
{
    struct Row {
        uint8_t version;
        bool withName;
        QRect geometry; // as read
        const char* name;
        uint8_t visible;
    };
    // Before version 24 the stored geometry is scaled on reading: 100, 544, 1088, 0 become 103,
    // 562, 1123, 0. Name and visibility are read only from version 23 on; before that the memo
    // keeps its constructor's Memo1 and visible 1.
    const Row rows[] = {
        /* 0 */ {21, false, QRect(103, 562, 1123, 0), "Memo1", 1}, // scaled, no name or visibility
        /* 1 */ {22, false, QRect(103, 562, 1123, 0), "Memo1", 1},
        /* 2 */ {23, true, QRect(103, 562, 1123, 0), "Vecchio", 0}, // scaled, named
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        TRecordBytes r;
        r.Base(100, 544, 1088, 0, rows[i].withName, "Vecchio");
        // The loader follows the engine's version, set here for each row.
        Engine().TemplateVersion = rows[i].version;
        TMemoryStream stream(r.Bytes);
        TnbMemoView view(nullptr);
        // The qualified call reads only the base part of the record, bypassing any TnbMemoView
        // override.
        view.TnbView::LoadFromStream(stream);
        EXPECT_EQ(stream.Position(), stream.Size()) << "row " << i;
        EXPECT_EQ(QRect(view.X, view.Y, view.DX, view.DY), rows[i].geometry) << "row " << i;
        EXPECT_EQ(view.Name, rows[i].name) << "row " << i;
        EXPECT_EQ(view.Visible, rows[i].visible) << "row " << i;
        // Pattern and memo lines come from the record TRecordBytes builds and must read the same
        // in every version.
        EXPECT_EQ(view.FormatStr, "#,##0") << "row " << i;
        EXPECT_EQ(view.Memo.ToQStringList(), (QStringList{"[Cognome]", "riga 2"})) << "row " << i;
    }

    // Version 24 reads unscaled; an empty format-pattern block gives an empty pattern.
    Engine().TemplateVersion = 29;
    TnbView source(nullptr);
    Place(source, 100, 544, 1088, 10, 0, 1);
    TMemoryStream stream;
    source.SaveToStream(stream);
    QByteArray bytes = stream.Data();
    // The pattern block of one empty line (count 1, length 0) becomes a block without lines.
    const int at = 4 * 4 + 2 + 2 + 4 + 4 + 2 + 4 + 4;
    ASSERT_EQ(bytes.mid(at, 4), QByteArray::fromHex("01000000"));
    // Replacing four bytes with two shortens the record by two bytes.
    bytes.remove(at, 4);
    bytes.insert(at, QByteArray::fromHex("0000"));
    TMemoryStream edited(bytes);
    Engine().TemplateVersion = 29;
    TnbView copy(nullptr);
    // A stale pattern shows that loading an empty block clears the field rather than leaving the
    // old value.
    copy.FormatStr = "stale";
    copy.LoadFromStream(edited);
    EXPECT_EQ(copy.FormatStr, "");
    EXPECT_EQ(QRect(copy.X, copy.Y, copy.DX, copy.DY), QRect(100, 544, 1088, 10));
}

TEST_F(TViewTest, ImpossibleGeometryIsRefused)
{
    struct Row {
        int x, y, dx, dy, frameWidth;
    };
    // Each row holds one impossible value: a negative size, a width of 2000000, an X of
    // -2000000000, or a frame width that is negative or 1 << 30. The saver writes them unchecked;
    // only the loader refuses them.
    const Row rows[] = {
        /* 0 */ {0, 0, -1, 10, 1},
        /* 1 */ {0, 0, 10, -20, 1},
        /* 2 */ {0, 0, 2000000, 10, 1},
        /* 3 */ {-2000000000, 0, 10, 10, 1},
        /* 4 */ {0, 0, 10, 10, -3},
        /* 5 */ {0, 0, 10, 10, 1 << 30},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        TnbView source(nullptr);
        Place(source, rows[i].x, rows[i].y, rows[i].dx, rows[i].dy, flAll, rows[i].frameWidth);
        source.Name = "Rotto";
        TMemoryStream stream;
        source.SaveToStream(stream);
        stream.SetPosition(0);
        TnbView copy(nullptr);
        try {
            copy.LoadFromStream(stream);
            ADD_FAILURE() << "row " << i << " was accepted";
        } catch (const Exception& e) {
            // The error quotes the object's name, so the bad record can be found in the template.
            EXPECT_TRUE(e.Message().contains("\"Rotto\"")) << "row " << i << ": " << e.what();
        }
    }
}

TEST_F(TViewTest, NamingKeepsTheFirstFreeNumberThroughAdditionsRemovalsAndRenames)
{
    // Each step changes the pages, then a new memo is named and placed at the end of the page.
    struct Step {
        const char* Name;
        std::function<void(TnbPage&)> Change;
        const char* Expected;
    };
    // Traced, the page holds in turn: Memo1; Memo1 Memo2; Memo1 Memo2 Memo3; Memo1 Memo2 Totale
    // Memo3; Memo1 Totale Memo3 Memo2; Memo1 Totale Memo3 MEMO4 Memo2; Totale Memo3 MEMO4 Memo2
    // Memo1. A picture then comes in, and Memo5 follows because MEMO4 holds 4 whatever its case.
    // Renaming to Memo6 frees 1 and renaming to Titolo frees 2.
    const Step steps[] = {
        {"first", [](TnbPage&) {}, "Memo1"},
        {"second", [](TnbPage&) {}, "Memo2"},
        {"third", [](TnbPage&) {}, "Memo3"},
        {"the last named renamed", [](TnbPage& p) { p.Objects.back()->Name = "Totale"; }, "Memo3"},
        {"the middle one removed", [](TnbPage& p) { p.Delete(1); }, "Memo2"},
        {"the last named renamed, freeing its number", [](TnbPage& p) { p.Objects.back()->Name = "MEMO4"; }, "Memo2"},
        {"an earlier one removed", [](TnbPage& p) { p.Delete(0); }, "Memo1"},
        {"another class between", [this](TnbPage& p) { p.Objects.push_back(new TnbPictureView(Report.get())); }, "Memo5"},
        {"an earlier one renamed to the next number", [](TnbPage& p) { p.Objects[4]->Name = "Memo6"; }, "Memo1"},
        {"an earlier one renamed away", [](TnbPage& p) { p.Objects[3]->Name = "Titolo"; }, "Memo2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change(*Page);
        // Each step's memo stays on the page, so it is among the names seen by later steps.
        EXPECT_EQ(AddView<TnbMemoView>()->Name, step.Expected);
    }
    EXPECT_EQ(Page->Objects.size(), 9u);
    // The picture view drew Picture1 from its own sequence, independent of the memo numbers.
    EXPECT_EQ(Page->Objects[5]->Name, "Picture1");
}
