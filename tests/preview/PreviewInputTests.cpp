// The standard preview's mouse, wheel, zoom box keys, context menu and full screen.

#include "PreviewTestSupport.h"

#include "preview/ClickPanel.h"
#include "preview/PreviewCursors.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using namespace PreviewTest;

namespace {
// Fixture whose helpers drive the preview's page panel with synthetic mouse and wheel events; all
// coordinates are local to the panel.
class TPreviewInputTest : public TPreviewFixture {
protected:
    // Appends count blank prepared pages to the fixture's report; each test calls it before Show,
    // which hands the report to a new preview.
    void AddPages(int count)
    {
        for (int i = 0; i < count; ++i)
            AddPage(*Report);
    }
    void Press(Qt::MouseButton button, QPoint at)
    {
        QTest::mousePress(Preview->PaintPanel, button, Qt::NoModifier, at);
    }
    void Release(Qt::MouseButton button, QPoint at)
    {
        QTest::mouseRelease(Preview->PaintPanel, button, Qt::NoModifier, at);
    }
    void Move(QPoint at) { QTest::mouseMove(Preview->PaintPanel, at); }
    // Builds a purely vertical wheel event at panel point (100, 100) with no pixel delta and
    // delivers it synchronously, so the scroll bar has moved when this returns; a negative delta
    // scrolls down, so -120 moves the vertical bar by +20.
    void Wheel(int delta)
    {
        const QPointF at(100, 100);
        QWheelEvent event(at, Preview->PaintPanel->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Preview->PaintPanel, &event);
    }
};
} // namespace

// A middle click toggles autoscroll. Each tick moves the bars by the mouse's offset from the
// anchor where the click was made: row 2 at (160, 40) is 60 right and 60 up of (100, 100), so the
// bars change by HStep 60 and VStep -60.
TEST_F(TPreviewInputTest, MiddleButtonAutoscrollFollowsTheMouse)
{
    AddPages(4);
    TStandardPreview& p = Show(900, 700);
    p.SetZoom(200); // both scroll bars have a range
    TPaintPanel& panel = *p.PaintPanel;
    EXPECT_EQ(panel.CursorNumber(), crHandFlat);
    EXPECT_EQ(panel.cursor().pixmap().cacheKey(), PreviewCursor(crHandFlat).pixmap().cacheKey());
    Press(Qt::MiddleButton, {100, 100});
    Release(Qt::MiddleButton, {100, 100});
    EXPECT_TRUE(panel.AutoScrolling);
    EXPECT_EQ(panel.CursorNumber(), crMoveAll);
    EXPECT_FALSE(panel.AutoScrollTimer->isActive()) << "the timer runs after the first move";
    struct Row {
        QPoint Mouse;
        int Direction, Cursor, VStep, HStep; // the change of each bar per tick
    };
    const Row rows[] = {
        /* 1 south */ {{100, 160}, 2, crMoveS, 60, 0},
        /* 2 north-east */ {{160, 40}, 6, crMoveNE, -60, 60},
        /* 3 west */ {{70, 100}, 4, crMoveW, 0, -30},
        /* 4 south-west */ {{90, 110}, 8, crMoveSW, 10, -10},
        /* 5 at the anchor */ {{100, 100}, 0, crMoveAll, 0, 0},
    };
    // The bars start well inside their range, so negative steps such as -60 are not clipped at
    // zero.
    p.VScroll->setValue(1000);
    p.HScroll->setValue(300);
    // The tick is called directly, without waiting for the 100 ms timer, so each row measures
    // exactly one step.
    for (size_t i = 0; i < std::size(rows); ++i) {
        Move(rows[i].Mouse);
        EXPECT_EQ(panel.Direction, rows[i].Direction) << "row " << i + 1;
        EXPECT_EQ(panel.CursorNumber(), rows[i].Cursor) << "row " << i + 1;
        EXPECT_TRUE(panel.AutoScrollTimer->isActive()) << "row " << i + 1;
        const int v = p.VScroll->value(), h = p.HScroll->value();
        panel.AutoScrollTick();
        EXPECT_EQ(p.VScroll->value() - v, rows[i].VStep) << "row " << i + 1;
        EXPECT_EQ(p.HScroll->value() - h, rows[i].HStep) << "row " << i + 1;
    }
    EXPECT_EQ(panel.AutoScrollTimer->interval(), 100);
    // A second middle press stops at once, without a move.
    Move({100, 160});
    Press(Qt::MiddleButton, {100, 160});
    EXPECT_FALSE(panel.AutoScrolling);
    EXPECT_FALSE(panel.AutoScrollTimer->isActive());
    EXPECT_EQ(panel.CursorNumber(), crHandFlat);
    Release(Qt::MiddleButton, {100, 160});
    // A left press stops it too.
    Press(Qt::MiddleButton, {100, 100});
    Release(Qt::MiddleButton, {100, 100});
    // The move starts the timer before the left press, so the press must also stop a running
    // timer.
    Move({100, 200});
    Press(Qt::LeftButton, {100, 200});
    EXPECT_FALSE(panel.AutoScrolling);
    EXPECT_FALSE(panel.AutoScrollTimer->isActive());
    Release(Qt::LeftButton, {100, 200});
}

// The pages follow the mouse, so the bars move against it: 30 pixels down takes the vertical bar
// from 500 to 470, and 20 pixels left takes the horizontal bar from 300 to 320. Zoom 200 gives
// both bars room to move.
TEST_F(TPreviewInputTest, DraggingMovesThePagesWithTheMouse)
{
    AddPages(3);
    TStandardPreview& p = Show(900, 700);
    p.SetZoom(200);
    p.VScroll->setValue(500);
    p.HScroll->setValue(300);
    Press(Qt::LeftButton, {200, 200});
    EXPECT_EQ(p.PaintPanel->CursorNumber(), crHandGrab);
    Move({200, 230});
    EXPECT_EQ(p.VScroll->value(), 470) << "30 pixels down moves the pages 30 down";
    Move({180, 230});
    EXPECT_EQ(p.HScroll->value(), 320);
    Release(Qt::LeftButton, {180, 230});
    EXPECT_FALSE(p.PaintPanel->Dragging);
    EXPECT_EQ(p.PaintPanel->CursorNumber(), crHandFlat);
    Move({180, 300});
    EXPECT_EQ(p.VScroll->value(), 470) << "no dragging after the release";
}

// One notch of 120 is one step of 20: 100 goes to 120 on -120, and two notches up from there give
// 80.
TEST_F(TPreviewInputTest, TheWheelScrollsBySmallSteps)
{
    AddPages(3);
    TStandardPreview& p = Show(900, 700);
    p.VScroll->setValue(100);
    Wheel(-120);
    EXPECT_EQ(p.VScroll->value(), 120);
    Wheel(120);
    Wheel(120);
    EXPECT_EQ(p.VScroll->value(), 80);
    // Over the zoom box the wheel scrolls the pages, not the box's lines.
    const QString text = p.ZoomBtn->currentText();
    // The event is sent to the zoom box itself. The preview passes it on to the pages, so the bar
    // goes from 80 back to 100 and the selected zoom line is left unchanged.
    QWheelEvent event(QPointF(5, 5), p.ZoomBtn->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(p.ZoomBtn, &event);
    EXPECT_EQ(p.VScroll->value(), 100);
    EXPECT_EQ(p.ZoomBtn->currentText(), text);
}

// Partial deltas collect until they reach 120 and the rest is kept. In the last row, -100 - 100 =
// -200 gives one step with -80 left over, and -80 - 40 = -120 gives a second step, so 100 becomes
// 140.
TEST_F(TPreviewInputTest, PartsOfANotchAddUpToOneStep)
{
    AddPages(3);
    TStandardPreview& p = Show(900, 700);
    struct Row {
        const char* Name;
        std::vector<int> Deltas;
        int Position; // from 100
    };
    const Row rows[] = {
        {"eight touchpad events of 15 make one notch down", {-15, -15, -15, -15, -15, -15, -15, -15}, 120},
        {"seven are not yet a notch", {-15, -15, -15, -15, -15, -15, -15}, 100},
        {"two and a half notches up", {300}, 60},
        {"a turn back drops what the other way left", {-100, 60, 60}, 80},
        {"the rest of a turn counts with the next event", {-100, -100, -40}, 140},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // The one-unit event runs against the row's direction, so it drops any rest left by the
        // previous row. Its own rest of one unit is dropped in turn by the row's first event,
        // which turns back.
        Wheel(row.Deltas.front() > 0 ? -1 : 1); // leaves no rest in the row's direction
        // The bar is set after the reset event, so the row is measured from exactly 100.
        p.VScroll->setValue(100);
        for (int delta : row.Deltas)
            Wheel(delta);
        EXPECT_EQ(p.VScroll->value(), row.Position);
    }
}

// Only digits, the comma and the percent sign get through: "a1b2,c5%x-" becomes "12,5%". The comma
// is a decimal comma because the fixture sets Italian number settings.
TEST_F(TPreviewInputTest, TheZoomBoxTakesOnlyZoomCharacters)
{
    AddPages(1);
    TStandardPreview& p = Show();
    p.ZoomBtn->setFocus();
    p.ZoomBtn->lineEdit()->clear();
    QTest::keyClicks(p.ZoomBtn, "a1b2,c5%x-");
    EXPECT_EQ(p.ZoomBtn->currentText(), "12,5%");
    QTest::keyClick(p.ZoomBtn, Qt::Key_Backspace);
    EXPECT_EQ(p.ZoomBtn->currentText(), "12,5");
    // Keys of the window do nothing while the box has the focus: Escape does not close.
    QTest::keyClick(p.ZoomBtn, Qt::Key_Escape);
    EXPECT_EQ(p.ZoomBtn->currentText(), "12,5");
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_TRUE(p.isVisible());
    // Typed text is not applied until Return, so the zoom is still the 100 shown at start.
    EXPECT_EQ(p.Zoom, 100);
    EXPECT_TRUE(p.ZoomBoxActive());
    QTest::keyClick(p.ZoomBtn, Qt::Key_Return);
    EXPECT_EQ(p.Zoom, 12.5);
    // A click on the toolbar strip applies a typed zoom as well.
    p.ZoomBtn->setFocus();
    p.ZoomBtn->lineEdit()->clear();
    QTest::keyClicks(p.ZoomBtn, "50");
    // A click at (700, 10) of the status bar takes the focus away from the box, and the typed 50
    // is applied.
    QTest::mouseClick(p.StatusBar, Qt::LeftButton, Qt::NoModifier, QPoint(700, 10));
    EXPECT_EQ(p.Zoom, 50);
}

// The menu's check mark follows the zoom that is actually in force, whether it was set by a
// button, by a zoom line, or by typing a value that matches no line.
TEST_F(TPreviewInputTest, TheContextMenuChecksTheZoomInForce)
{
    AddPages(2);
    TStandardPreview& p = Show(900, 700);
    QStringList captions;
    for (QAction* item : p.PopupMenu->actions())
        captions << (item->isSeparator() ? "-" : item->text());
    EXPECT_EQ(captions, QStringList({"&Apri", "Sal&va", "&Stampa", "&Trova", "-", "Sc&hermo", "-", "200%", "150%",
                                     "100%", "75%", "50%", "25%", "Larghezza", "Una pagina", "Due pagine"}));
    struct Row {
        std::function<void()> Act;
        const char* Checked; // none: nothing checked
    };
    const Row rows[] = {
        /* 1 */ {[&] { p.TwoPages(); }, "Due pagine"},
        /* 2 */ {[&] { p.ZoomItemClick("75%"); }, "75%"},
        /* 3 a typed zoom that no line shows */ {[&] { p.ZoomItemClick("80"); }, nullptr},
        /* 4 */ {[&] { p.PageWidth(); }, "Larghezza"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        rows[i].Act();
        // This lets the zoom box's queued rewrite run before the menu opens and reads the current
        // zoom.
        Pump();
        Press(Qt::RightButton, {300, 300});
        Release(Qt::RightButton, {300, 300});
        EXPECT_TRUE(p.PopupMenu->isVisible()) << "row " << i + 1;
        int checked = 0;
        for (QAction* item : p.PopupMenu->actions())
            checked += item->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, rows[i].Checked ? 1 : 0) << "row " << i + 1;
        if (rows[i].Checked) {
            EXPECT_TRUE(p.IsZoomItemChecked(rows[i].Checked)) << "row " << i + 1;
        }
        p.PopupMenu->hide();
    }
    // A zoom line of the menu applies its zoom.
    for (QAction* item : p.PopupMenu->actions())
        if (item->text() == "150%")
            item->trigger();
    EXPECT_EQ(p.Zoom, 150);
    // Choosing a zoom line leaves any fitting mode and sets the mode back to 0.
    EXPECT_EQ(p.ZoomMode, 0);
}

TEST_F(TPreviewInputTest, FullScreenHidesThePanelsAndShowsThePageStrip)
{
    AddPages(12);
    TStandardPreview& p = Show(900, 700);
    p.GoToPage(3);
    QTest::keyClick(&p, Qt::Key_Space);
    EXPECT_TRUE(p.FullScreen);
    EXPECT_TRUE(p.windowState() & Qt::WindowFullScreen);
    EXPECT_FALSE(p.BPanel->isVisible());
    EXPECT_FALSE(p.VPanel->isVisible());
    EXPECT_FALSE(p.HPanel->isVisible());
    EXPECT_EQ(p.StatusBar->height(), 0);
    EXPECT_TRUE(p.PagePanel->isVisible());
    Pump();
    // Pumping first lets the window's full-screen geometry settle before the strip's position is
    // checked.
    EXPECT_EQ(p.PagePanel->geometry().bottom(), p.height() - 1) << "the strip lies at the bottom left";
    EXPECT_EQ(p.PagePanel->x(), 0);
    EXPECT_EQ(p.FullScreenPageText(), "Pagina 3 di 12          ");
    EXPECT_EQ(p.PaintPanel->geometry(), p.rect()) << "the pages fill the window";

    // Escape in full screen only leaves it.
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(p.FullScreen);
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(p.windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(p.BPanel->isVisible());
    EXPECT_TRUE(p.LeftPanel->isVisible());
    // The status bar returns to the 24 pixels that Show counts twice when it sizes the window.
    EXPECT_EQ(p.StatusBar->height(), 24);
    EXPECT_FALSE(p.PagePanel->isVisible());
    EXPECT_EQ(p.LabelPage->text(), "3 di 12");

    // The screen button switches as Space does; Escape outside full screen closes the window.
    QTest::mouseClick(p.ScreenBtn, Qt::LeftButton);
    EXPECT_TRUE(p.FullScreen);
    QTest::mouseClick(p.FullScrBtn, Qt::LeftButton); // hidden with the bottom panel: no effect
    // The preview leaves full screen directly, so the Escape below meets a normal window and
    // closes it.
    p.SetFullScreen(false);
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
}

// A pointer to a member names each fitting mode's button, and a null pointer keeps the plain 100 %
// zoom.
TEST_F(TPreviewInputTest, FullScreenKeepsTheCurrentPageInEveryZoomMode)
{
    // Space and Escape go to the widget that has the focus, as the window system sends them; the
    // zoom of a fitting mode follows the larger client area, and the page must stay.
    struct Row {
        const char* Name;
        QToolButton* TStandardPreview::*ModeButton; // none: 100 %
        int Page;
    };
    const Row rows[] = {
        {"100 %, whose zoom stays", nullptr, 3},
        {"Larghezza", &TStandardPreview::WdtPageBtn, 3},
        {"Una pagina", &TStandardPreview::OnePageBtn, 3},
        {"Due pagine, the left page of a row", &TStandardPreview::TwoPageBtn, 5},
    };
    AddPages(12);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row gets a fresh preview on the same 12 pages, so one row's mode does not carry
        // over to the next.
        TStandardPreview& p = Show(900, 700);
        if (row.ModeButton)
            QTest::mouseClick(p.*row.ModeButton, Qt::LeftButton);
        p.GoToPage(row.Page);
        Pump();
        // Keys are sent to the widget that has the focus, as the window system would send them. If
        // no widget has the focus, they go to the window itself.
        const auto key = [&](int k) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : &p, Qt::Key(k));
            Pump();
        };
        key(Qt::Key_Space);
        ASSERT_TRUE(p.FullScreen);
        EXPECT_EQ(p.CurrentPage, row.Page);
        EXPECT_EQ(p.FullScreenPageText().trimmed(), QStringLiteral("Pagina %1 di 12").arg(row.Page));
        // A y of 10 or less means the page lies at the top of the view and was not left where it
        // stood before the client area grew.
        EXPECT_LE(p.PageOrigin(row.Page - 1).y(), 10) << "the page is at the top of the view";
        key(Qt::Key_Escape);
        ASSERT_FALSE(p.FullScreen);
        EXPECT_EQ(p.CurrentPage, row.Page);
        EXPECT_EQ(p.LabelPage->text(), QStringLiteral("%1 di 12").arg(row.Page));
        // Pump runs the deferred deletions. The QPointer is then null, so the next Show starts
        // clean and TearDown's delete does nothing.
        delete Preview.data();
        Pump();
    }
}
