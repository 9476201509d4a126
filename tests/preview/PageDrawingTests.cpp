// The standard preview's page drawing (culling, bitmaps, the blinking hit) and its text search.

#include "PreviewTestSupport.h"

#include "platform/metafile/EmfWriter.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QScrollBar>
#include <QTimer>

#include <cstring>

using namespace PreviewTest;

namespace {
class TPageDrawingTest : public TPreviewFixture {
protected:
    // One page with a line of text at y = 50 + 40 * k for each text k, at x 100.
    void AddTextPage(const QStringList& texts, TColor color = clBlack)
    {
        AddPage(*Report, [&](TCanvas& c) {
            for (int k = 0; k < texts.size(); ++k)
                Text(c, 100, 50 + 40 * k, texts[k], color);
        });
    }
    // Which line of its page the hit is on.
    int FoundLine() const
    {
        const double scaleY = 2970 * kPreviewK / 1122 * Preview->Zoom / 100;
        return qRound((Preview->FoundRect.top() / scaleY + 4 - 50) / 40);
    }
    // Draws page 0 into an image through the panel's own canvas with a clip box, or as a foreign
    // device (no clip box).
    QImage DrawThroughPanel(const QRect* clipBox)
    {
        QImage image(900, 1200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        if (clipBox)
            Preview->PaintPanel->SetCanvas(&painter, *clipBox);
        Preview->DrawPage(&painter, 0, QRect(52, 10, 794, 1123));
        Preview->PaintPanel->SetCanvas(nullptr, QRect());
        return image;
    }
};

// A page recorded by hand: a 2 x 2 red bitmap stretched by a bit-block transfer onto
// (100, 100, 50 x 50).
QByteArray StretchBltPage()
{
    TEmfWriter w(793, 1122);
    const uint32_t bitsSize = 16; // two rows of two 24-bit pixels, padded to 8 bytes
    uint8_t* r = w.Record(Emf::EMR_STRETCHBLT, Emf::StretchBltFixedSize + 40 + bitsSize);
    auto put = [&](uint32_t at, uint32_t v) { std::memcpy(r + at, &v, 4); };
    auto putF = [&](uint32_t at, float v) { std::memcpy(r + at, &v, 4); };
    put(8, 100), put(12, 100), put(16, 149), put(20, 149);
    put(24, 100), put(28, 100), put(32, 50), put(36, 50);
    put(40, Emf::SRCCOPY);
    put(44, 0), put(48, 0);
    putF(52, 1), putF(56, 0), putF(60, 0), putF(64, 1), putF(68, 0), putF(72, 0);
    put(76, 0), put(80, Emf::DIB_RGB_COLORS);
    put(84, Emf::StretchBltFixedSize), put(88, 40), put(92, Emf::StretchBltFixedSize + 40), put(96, bitsSize);
    put(100, 2), put(104, 2);
    uint8_t* bmi = r + Emf::StretchBltFixedSize;
    std::memset(bmi, 0, 40 + bitsSize);
    const uint32_t header[] = {40, 2, 2};
    std::memcpy(bmi, header, sizeof header);
    bmi[12] = 1;  // planes
    bmi[14] = 24; // bits per pixel
    uint8_t* bits = bmi + 40;
    for (int row = 0; row < 2; ++row)
        for (int px = 0; px < 2; ++px)
            bits[row * 8 + px * 3 + 2] = 0xFF; // blue, green, red
    w.IncludeBounds(QRect(100, 100, 50, 50));
    return w.Finish();
}
} // namespace

TEST_F(TPageDrawingTest, PagesDrawTheirRecordsAt100And200Percent)
{
    AddPage(*Report, [](TCanvas& c) {
        Box(c, QRect(100, 100, 100, 50), 0x0000FF); // a pattern fill: a bit-block transfer without bitmap
        Text(c, 300, 200, QStringLiteral("Totale fattura"));
    });
    TStandardPreview& p = Show(900, 700);
    struct Row {
        double Zoom;
        QPoint Origin;
    };
    const Row rows[] = {
        /* 1 */ {100, {52, 10}},
        /* 2 the page is wider than the panel: at x 10 */ {200, {10, 10}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        p.SetZoom(rows[i].Zoom);
        ASSERT_EQ(p.PageOrigin(0), rows[i].Origin) << "row " << i + 1;
        const double s = rows[i].Zoom / 100;
        const QImage image = PanelImage();
        auto at = [&](double x, double y) { return rows[i].Origin + QPoint(qRound(x * s), qRound(y * s)); };
        EXPECT_TRUE(IsRed(image.pixel(at(150, 125)))) << "row " << i + 1 << ": inside the filled rectangle";
        EXPECT_TRUE(IsRed(image.pixel(at(103, 103)))) << "row " << i + 1;
        EXPECT_TRUE(IsWhite(image.pixel(at(95, 125)))) << "row " << i + 1 << ": left of it";
        EXPECT_TRUE(IsWhite(image.pixel(at(150, 155)))) << "row " << i + 1 << ": below it";
        const QRect textBox(at(300, 200), at(380, 214));
        EXPECT_GT(CountPixels(image, textBox, IsBlack), 20) << "row " << i + 1 << ": the text where it was recorded";
        const QRect belowText(at(300, 222), at(380, 260));
        EXPECT_EQ(CountPixels(image, belowText, IsBlack), 0) << "row " << i + 1;
    }
}

TEST_F(TPageDrawingTest, RecordsOutsideTheClipBoxAreSkippedOnScreenOnly)
{
    // Rectangles and text are culled; the pattern fill is not.
    AddPage(*Report, [](TCanvas& c) {
        c.Pen.Color = clBlack;
        c.Brush.Color = 0x0000FF;
        c.Rectangle(100, 100, 200, 150);
        c.Brush.Color = 0xFF0000;
        c.Rectangle(600, 100, 700, 150);
        Text(c, 600, 300, QStringLiteral("a destra"));
        Box(c, QRect(600, 400, 100, 50), 0x0000FF);
    });
    TStandardPreview& p = Show(900, 700);
    const QPoint origin = p.PageOrigin(0);
    const QRect leftHalf(0, 0, 450, 1200);
    struct Row {
        const QRect* Clip;
        bool RightRectangle, RightText;
    };
    const Row rows[] = {
        /* 1 the panel's canvas, clipped to its left half */ {&leftHalf, false, false},
        /* 2 a foreign device plays every record */ {nullptr, true, true},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const QImage image = DrawThroughPanel(rows[i].Clip);
        EXPECT_TRUE(IsRed(image.pixel(origin + QPoint(150, 125)))) << "row " << i + 1 << ": inside the clip box";
        EXPECT_EQ(IsBlue(image.pixel(origin + QPoint(650, 125))), rows[i].RightRectangle) << "row " << i + 1;
        EXPECT_EQ(CountPixels(image, QRect(origin + QPoint(600, 300), QSize(60, 14)), IsBlack) > 10,
                  rows[i].RightText)
            << "row " << i + 1;
        EXPECT_TRUE(IsRed(image.pixel(origin + QPoint(650, 425)))) << "row " << i + 1 << ": fills always play";
    }
    // A clip box that reaches a record only through its pen and 4-pixel margin still plays it.
    const QRect nearRight(origin.x() + 705, 0, 10, 1200);
    const QImage image = DrawThroughPanel(&nearRight);
    EXPECT_TRUE(IsBlue(image.pixel(origin + QPoint(650, 125))));
}

TEST_F(TPageDrawingTest, BitmapTransfersDrawOnScreenAndOnTheFullPage)
{
    auto page = std::make_unique<TnbOutputPage>();
    page->PaperSize = 9;
    page->PaperWidth = 2100;
    page->PaperHeight = 2970;
    page->Metafile.SetData(StretchBltPage());
    Report->EMFPages->Items.push_back(std::move(page));
    TStandardPreview& p = Show(900, 700);
    const QImage screen = PanelImage();
    EXPECT_TRUE(IsRed(screen.pixel(p.PageOrigin(0) + QPoint(125, 125))));
    EXPECT_TRUE(IsWhite(screen.pixel(p.PageOrigin(0) + QPoint(125, 160))));
    const QImage foreign = DrawThroughPanel(nullptr);
    EXPECT_TRUE(IsRed(foreign.pixel(QPoint(52, 10) + QPoint(125, 125))));
}

TEST_F(TPageDrawingTest, WholeWordAndCaseRulesOfTheSearch)
{
    struct Row {
        QStringList Texts;
        QString Search;
        bool MatchCase, PartOfWord;
        int Line; // the line found, -1 none
    };
    const Row rows[] = {
        /* 1 the letter after the occurrence is no boundary */ {{"Totale:"}, "tot", false, false, -1},
        /* 2 */ {{"Tot."}, "tot", false, false, 0},
        /* 3 the comma is no boundary */ {{"casa,tetto"}, "casa", false, false, -1},
        /* 4 only the first occurrence is tested */ {{"casalinga casa"}, "casa", false, false, -1},
        /* 5 the whole text */ {{"Totale"}, "Totale", false, false, 0},
        /* 6 an empty search finds nothing */ {{"abc"}, "", false, true, -1},
        /* 7 part of a word */ {{"Totale:"}, "tot", false, true, 0},
        /* 8 */ {{"Totale"}, "tot", true, true, -1},
        /* 9 */ {{"x TOTALE"}, "totale", false, false, 0},
        /* 10 brackets and apostrophes end words */ {{"(casa)", "d'arte"}, "arte", false, false, 1},
        /* 11 only a to z change case */ {{"caffè"}, "CAFFÈ", false, true, -1},
        /* 12 the first line that holds it */ {{"niente", "il Totale", "Totale"}, "totale", false, false, 1},
        /* 13 control characters are not part of the text */ {{"to\ttale"}, "totale", false, false, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        Report->EMFPages->Clear();
        AddTextPage(rows[i].Texts);
        TStandardPreview& p = Show();
        const Row& r = rows[i];
        const bool found = p.SearchPages(r.Search, r.MatchCase, r.PartOfWord, false, false, false);
        EXPECT_EQ(found, r.Line >= 0) << "row " << i + 1;
        if (found) {
            EXPECT_EQ(FoundLine(), r.Line) << "row " << i + 1;
        }
        delete Preview.data();
    }
}

TEST_F(TPageDrawingTest, NextAndPreviousStepThroughTheHits)
{
    AddTextPage({"Totale parziale", "nulla"});
    AddTextPage({"Totale Totale", "ancora Totale"}); // the first line counts once
    AddTextPage({"x"});
    AddTextPage({"Totale finale"});
    TStandardPreview& p = Show();
    struct Row {
        bool Next, Previous, FromCurrent;
        int StartPage; // current page before the search, 0: as it is
        bool Found;
        int Page, Line, LastHit;
    };
    const Row rows[] = {
        /* 1 first page */ {false, false, false, 0, true, 0, 0, 1},
        /* 2 */ {true, false, false, 0, true, 1, 0, 2},
        /* 3 */ {true, false, false, 0, true, 1, 1, 3},
        /* 4 */ {true, false, false, 0, true, 3, 0, 4},
        /* 5 nothing after the last hit */ {true, false, false, 0, false, 0, 0, 4},
        /* 6 */ {false, true, false, 0, true, 1, 1, 3},
        /* 7 from the current page: earlier hits count, none is taken */ {false, false, true, 3, true, 3, 0, 4},
        /* 8 */ {false, false, true, 2, true, 1, 0, 2},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        if (r.StartPage)
            p.GoToPage(r.StartPage);
        const bool found = p.SearchPages("totale", false, false, r.Next, r.Previous, r.FromCurrent);
        ASSERT_EQ(found, r.Found) << "row " << i + 1;
        EXPECT_EQ(p.LastHit, r.LastHit) << "row " << i + 1;
        if (!found)
            continue;
        EXPECT_EQ(p.FoundPage, r.Page) << "row " << i + 1;
        EXPECT_EQ(FoundLine(), r.Line) << "row " << i + 1;
        EXPECT_EQ(p.CurrentPage, r.Page + 1) << "row " << i + 1 << ": the view moves to the hit";
    }
}

TEST_F(TPageDrawingTest, TheHitBlinksFourTimesAndNeverReachesAForeignDevice)
{
    AddTextPage({"Importo", "Totale"});
    AddTextPage({"Totale bianco"}, clWhite);
    TStandardPreview& p = Show(900, 700);
    EXPECT_EQ(p.Timer->interval(), 250);
    EXPECT_EQ(p.PaintPanel->AutoScrollTimer->interval(), 100);
    ASSERT_TRUE(p.SearchPages("Totale", true, false, false, false, false));
    EXPECT_TRUE(p.Timer->isActive());
    EXPECT_EQ(p.BlinkTick, 1) << "the first tick comes at once";
    const QRect hit = p.FoundPanelRect();
    // Ticks 1, 3, 5, 7 highlighted (white on black), 2, 4, 6, 8 plain; the blink ends at 9.
    for (int tick = 1; tick <= 9; ++tick) {
        const QImage image = PanelImage();
        const int black = CountPixels(image, hit, IsBlack);
        const int white = CountPixels(image, hit, IsWhite);
        if (tick % 2 == 1 && tick < 9)
            EXPECT_GT(black, hit.width() * hit.height() / 4) << "tick " << tick;
        else
            EXPECT_GT(white, 2 * black) << "tick " << tick;
        if (tick == 1) {
            // The printer's device gets the page plain while the screen flashes.
            QImage paper(900, 1200, QImage::Format_RGB32);
            paper.fill(Qt::white);
            QPainter painter(&paper);
            p.DrawPage(&painter, 0, QRect(p.PageOrigin(0), QSize(794, 1123)));
            painter.end();
            EXPECT_GT(CountPixels(paper, hit, IsWhite), 2 * CountPixels(paper, hit, IsBlack));
        }
        if (tick < 9) {
            EXPECT_TRUE(p.Found) << "tick " << tick;
            p.TimerTimer();
        }
    }
    EXPECT_FALSE(p.Found);
    EXPECT_FALSE(p.Timer->isActive());

    // White text flashes blue on black.
    ASSERT_TRUE(p.SearchPages("bianco", true, true, false, false, false));
    EXPECT_EQ(p.FoundPage, 1);
    const QImage image = PanelImage();
    EXPECT_GT(CountPixels(image, p.FoundPanelRect(), IsBlue), 10);
}

TEST_F(TPageDrawingTest, TheHitFollowsTheZoomAndEndsWithTheWindow)
{
    AddTextPage({"Totale"});
    TStandardPreview& p = Show(900, 700);
    ASSERT_TRUE(p.SearchPages("Totale", false, false, false, false, false));
    const QRect before = p.FoundRect;
    p.SetZoom(200);
    EXPECT_EQ(p.FoundRect.left(), before.left() * 2);
    EXPECT_EQ(p.FoundRect.bottom(), before.bottom() * 2);
    p.close();
    EXPECT_FALSE(p.Found) << "closing ends the blink";
    EXPECT_FALSE(p.Timer->isActive());
}

TEST_F(TPageDrawingTest, TheTimerDrivesTheBlink)
{
    AddTextPage({"Totale"});
    TStandardPreview& p = Show(900, 700);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(p.SearchPages("Totale", false, false, false, false, false));
    // Eight intervals of 250 ms after the first tick; a loaded machine may deliver them late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.Found; }, 10000));
    EXPECT_GE(clock.elapsed(), 1800) << "coarse timers may fire up to 5 % early";
    EXPECT_EQ(p.BlinkTick, 9);
}
