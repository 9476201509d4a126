// The standard preview's layout, zoom and paging, driven through its widgets.

#include "PreviewTestSupport.h"

#include "preview/ClickPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace PreviewTest;

namespace {
class TStandardPreviewTest : public TPreviewFixture {
protected:
    void AddPages(int count)
    {
        for (int i = 0; i < count; ++i)
            AddPage(*Report);
    }
    // Clicks into the zoom box, clears it and types, then Enter: every key goes to the widget
    // that has the focus, as the window system delivers it.
    void TypeZoom(const QString& text)
    {
        QTest::mouseClick(Preview->ZoomBtn->lineEdit(), Qt::LeftButton);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_EQ(focused, Preview->ZoomBtn) << "keys reach the combo box, not its line edit";
        QTest::keyClick(focused, Qt::Key_End);
        QTest::keyClick(focused, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(focused, Qt::Key_Backspace);
        QTest::keyClicks(focused, text);
        QTest::keyClick(focused, Qt::Key_Return);
        Pump();
    }
};
} // namespace

TEST_F(TStandardPreviewTest, SheetsAndShadowsLieWhereTheLayoutPutsThem)
{
    AddPages(3);
    TStandardPreview& p = Show(900, 700);
    EXPECT_EQ(p.Zoom, 100);
    EXPECT_EQ(p.ZoomBtn->currentText(), "100%");
    EXPECT_EQ(p.LabelPage->text(), "1 di 3");
    EXPECT_EQ(p.WidestPage, 794) << "an A4 page at 100 % is 794 x 1123 pixels";
    EXPECT_EQ(p.TallestPage, 1123);
    // A 794-pixel page in a 900-pixel panel: left edge round((900 - 814 - 2) / 2) + 10 = 52; its
    // sheet ends at round(794 + 52 + 1) = 847 and round(1122.9 + 10 + 1) = 1134.
    EXPECT_EQ(p.PageOrigin(0), QPoint(52, 10));
    EXPECT_EQ(p.PageOrigin(1), QPoint(52, 10 + 1123 + 12));
    const QImage image = PanelImage();
    struct Probe {
        QPoint At;
        bool (*Test)(QRgb);
        const char* What;
    };
    const Probe probes[] = {
        /* 1 */ {{51, 10}, [](QRgb c) { return !IsBlack(c) && !IsWhite(c); }, "panel grey left of the sheet"},
        /* 2 */ {{52, 10}, IsBlack, "outline, top left"},
        /* 3 */ {{53, 11}, IsWhite, "the sheet"},
        /* 4 */ {{846, 400}, IsBlack, "outline, right"},
        /* 5 */ {{847, 13}, IsBlack, "shadow at the right, from 3 pixels below the top"},
        /* 6 */ {{847, 12}, [](QRgb c) { return !IsBlack(c) && !IsWhite(c); }, "no shadow above that"},
        /* 7 */ {{55, 1134 - 700}, IsWhite, "inside the sheet further down"},
        /* 8 */ {{848, 400}, [](QRgb c) { return !IsBlack(c) && !IsWhite(c); }, "grey right of the shadow"},
    };
    for (size_t i = 0; i < std::size(probes); ++i)
        EXPECT_TRUE(probes[i].Test(image.pixel(probes[i].At))) << "probe " << i + 1 << ": " << probes[i].What;
    // Scrolled so that the bottom of the first sheet shows: its bottom shadow row.
    p.VScroll->setValue(1134 - 600);
    const QImage scrolled = PanelImage();
    EXPECT_TRUE(IsBlack(scrolled.pixel(55, 600))) << "bottom shadow from 3 pixels right of the left edge";
    EXPECT_FALSE(IsBlack(scrolled.pixel(54, 600))) << "no shadow under the first 3 pixels";
    EXPECT_TRUE(IsBlack(scrolled.pixel(847, 600))) << "the shadows meet at the corner";
    // Rows of 1123 pixels with 12 between them and 10 above the first: 10 + 3 * 1135 - 700.
    EXPECT_EQ(p.VScroll->maximum(), 3415 - 700);
    EXPECT_FALSE(p.HScroll->isEnabled());
}

TEST_F(TStandardPreviewTest, ZoomModesAndTypedZoomsShowInTheBox)
{
    AddPages(2);
    // A panel 834 pixels wide holds an A4 page at (834 - 20) / 794.
    TStandardPreview& p = Show(834, 600);
    struct Row {
        const char* Name;
        std::function<void()> Act;
        double Zoom; // 0: unchanged
        const char* BoxText;
        uint8_t Mode;
        bool Beep;
    };
    const double width = 814.0 / 794 * 100;
    const Row rows[] = {
        {"page width", [&] { p.PageWidth(); }, width, "102,5%", 1, false},
        {"typed 12,5", [&] { TypeZoom("12,5"); }, 12.5, "12,5%", 0, false},
        {"typed 150", [&] { TypeZoom("150"); }, 150, "150%", 0, false},
        {"typed 75%", [&] { TypeZoom("75%"); }, 75, "75%", 0, false},
        // Each of these begins a listed line: the box must not complete it to that line.
        {"typed 20, not the listed 200%", [&] { TypeZoom("20"); }, 20, "20%", 0, false},
        {"typed 10, not the listed 100%", [&] { TypeZoom("10"); }, 10, "10%", 0, false},
        {"typed 7, not the listed 75%", [&] { TypeZoom("7"); }, 7, "7%", 0, false},
        {"typed 15, not the listed 150%", [&] { TypeZoom("15"); }, 15, "15%", 0, false},
        {"% alone is refused with a beep", [&] { TypeZoom("%"); }, 0, "15%", 0, true},
        {"0 is refused", [&] { TypeZoom("0"); }, 0, "15%", 0, true},
        {"letters never reach the box", [&] { TypeZoom("abc"); }, 0, "15%", 0, true},
        {"one page", [&] { p.OnePage(); }, (600.0 - 20) / 1123 * 100, nullptr, 2, false},
        {"two pages fit the width", [&] { p.TwoPages(); }, 814.0 / (2 * 794) * 100, nullptr, 3, false},
        {"a line of the context menu", [&] { p.ZoomItemClick("200%"); Pump(); }, 200, "200%", 0, false},
        {"a line chosen in the box's list", [&] { ChooseLine(p.ZoomBtn, "50%"); }, 50, "50%", 0, false},
        {"a mode by its name in the menu", [&] { p.ZoomItemClick("Larghezza"); }, width, "102,5%", 1, false},
        {"a mode chosen in the box's list", [&] { ChooseLine(p.ZoomBtn, "Una pagina"); }, (600.0 - 20) / 1123 * 100,
         nullptr, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const double before = p.Zoom;
        const int beeps = Recorded().Beeps;
        row.Act();
        Pump();
        EXPECT_NEAR(p.Zoom, row.Zoom == 0 ? before : row.Zoom, 1e-9);
        EXPECT_EQ(p.ZoomMode, row.Mode);
        EXPECT_EQ(Recorded().Beeps - beeps, row.Beep ? 1 : 0);
        if (row.BoxText) {
            EXPECT_EQ(p.ZoomBtn->currentText(), QString::fromUtf8(row.BoxText));
        }
        EXPECT_FALSE(p.ZoomBoxActive()) << "applying takes the focus from the box";
    }
}

TEST_F(TStandardPreviewTest, ZoomTextRoundsToOneDecimalHalfToEven)
{
    AddPages(1);
    TStandardPreview& p = Show();
    const std::pair<double, const char*> rows[] = {
        /* 1 */ {87.26, "87,3%"},
        /* 2 an exact half goes to the even neighbour */ {87.25, "87,2%"},
        /* 3 */ {150, "150%"},
        /* 4 */ {33.333333, "33,3%"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        p.SetZoom(rows[i].first);
        Pump();
        EXPECT_EQ(p.ZoomBtn->currentText(), rows[i].second) << "row " << i + 1;
    }
}

TEST_F(TStandardPreviewTest, PagingInTwoPageModeMovesByRows)
{
    AddPages(5);
    // A wide panel: the two pages' height limits the zoom, so each row fills the panel's height
    // less 20 and the last row can reach the top.
    TStandardPreview& p = Show(1800, 700);
    p.TwoPages();
    Pump();
    // Rows (1, 2), (3, 4), (5): the left page of a row on the left half of the panel.
    EXPECT_LT(p.PageOrigin(0).x(), 900);
    EXPECT_GT(p.PageOrigin(1).x(), 900);
    EXPECT_EQ(p.PageOrigin(0).y(), p.PageOrigin(1).y());
    EXPECT_EQ(p.PageOrigin(2).y(), p.PageOrigin(3).y());
    EXPECT_GT(p.PageOrigin(4).y(), p.PageOrigin(2).y());
    struct Row {
        std::function<void()> Act;
        int Page;
    };
    const Row rows[] = {
        /* 1 */ {[&] { p.Next(); }, 3},
        /* 2 */ {[&] { p.Next(); }, 5},
        /* 3 nothing after the last row */ {[&] { p.Next(); }, 5},
        /* 4 */ {[&] { p.Prev(); }, 3},
        /* 5 */ {[&] { p.First(); }, 1},
        /* 6 */ {[&] { p.Last(); }, 5},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        rows[i].Act();
        PanelImage(); // a painting makes the page at the top current
        EXPECT_EQ(p.CurrentPage, rows[i].Page) << "row " << i + 1;
        EXPECT_EQ(p.LabelPage->text(), QStringLiteral("%1 di 5").arg(rows[i].Page)) << "row " << i + 1;
    }
    EXPECT_EQ(p.PageOrigin(4).y(), 10) << "the last row can reach the top";
}

TEST_F(TStandardPreviewTest, KeysPageAndScroll)
{
    AddPages(4);
    TStandardPreview& p = Show(900, 700);
    struct Row {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Page;      // current page after the key and a painting
        int VPosition; // -1: the top of that page's row
    };
    const int row = 1123 + 12;
    const Row rows[] = {
        /* 1 */ {Qt::Key_Down, Qt::NoModifier, 1, 20},
        /* 2 */ {Qt::Key_PageDown, Qt::NoModifier, 1, 220},
        /* 3 */ {Qt::Key_PageUp, Qt::NoModifier, 1, 20},
        /* 4 */ {Qt::Key_PageDown, Qt::ControlModifier, 2, row},
        /* 5 */ {Qt::Key_Plus, Qt::NoModifier, 3, 2 * row},
        /* 6 */ {Qt::Key_Minus, Qt::NoModifier, 2, row},
        /* 7 */ {Qt::Key_End, Qt::NoModifier, 4, -1},
        /* 8 */ {Qt::Key_Home, Qt::NoModifier, 1, 0},
        /* 9 */ {Qt::Key_PageUp, Qt::ControlModifier, 1, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        QTest::keyClick(&p, Qt::Key(rows[i].Key), rows[i].Modifiers);
        PanelImage();
        EXPECT_EQ(p.CurrentPage, rows[i].Page) << "row " << i + 1;
        if (rows[i].VPosition >= 0) {
            EXPECT_EQ(p.VScroll->value(), rows[i].VPosition) << "row " << i + 1;
        }
    }
    EXPECT_EQ(p.VScroll->value(), 0);
    QTest::keyClick(&p, Qt::Key_Right);
    EXPECT_EQ(p.HScroll->value(), 0) << "no horizontal range at 100 %";
}

TEST_F(TStandardPreviewTest, ChangingTheZoomKeepsTheCurrentPageAtTheTop)
{
    AddPages(4);
    TStandardPreview& p = Show(900, 700);
    p.GoToPage(3);
    EXPECT_EQ(p.VScroll->value(), 2 * (1123 + 12));
    p.SetZoom(50);
    EXPECT_EQ(p.PageOrigin(2).y(), 10) << "page 3 stays at the top";
    EXPECT_EQ(p.CurrentPage, 3);
    // At 200 % the page (1588 pixels) overflows the panel by 688: a range of 708 puts the
    // position at the left edge; at 115 % the 13-pixel overflow centres it (range 33, position 16).
    p.SetZoom(200);
    EXPECT_EQ(p.HScroll->maximum(), 1588 - 900 + 20);
    EXPECT_EQ(p.HScroll->value(), 0);
    EXPECT_EQ(p.PageOrigin(2).x(), 10);
    p.SetZoom(115);
    EXPECT_EQ(p.HScroll->maximum(), 913 - 900 + 20);
    EXPECT_EQ(p.HScroll->value(), 16);
}

TEST_F(TStandardPreviewTest, AnEmptyReportShowsAnEmptyPanel)
{
    TStandardPreview& p = Show(900, 700);
    EXPECT_FALSE(p.VScroll->isEnabled());
    EXPECT_FALSE(p.HScroll->isEnabled());
    p.Next();
    p.Last();
    p.PageWidth();
    p.TwoPages();
    EXPECT_EQ(p.Zoom, 100) << "fitting modes keep the zoom without pages";
    const QImage image = PanelImage();
    EXPECT_EQ(CountPixels(image, image.rect(), IsWhite), 0);
}

TEST_F(TStandardPreviewTest, ResizingRefitsAFittingMode)
{
    AddPages(2);
    TStandardPreview& p = Show(834, 600);
    p.PageWidth();
    EXPECT_NEAR(p.Zoom, 814.0 / 794 * 100, 1e-9);
    p.resize(p.width() + 200, p.height());
    Pump();
    EXPECT_NEAR(p.Zoom, 1014.0 / 794 * 100, 1e-9);
    EXPECT_EQ(p.LeftPanel->width(), (p.width() - 200) / 2);
    EXPECT_EQ(p.RightPanel->width(), p.LeftPanel->width());
}
