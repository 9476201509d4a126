#include "EmfTestSupport.h"

#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/gui/PainterCanvas.h"
#include "platform/gui/TextMeasure.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace EmfTest;

namespace {

constexpr int kW = 240, kH = 160;

TMetafile Record(const std::function<void(TCanvas&)>& draw)
{
    TMetafile mf;
    mf.SetWidth(kW);
    mf.SetHeight(kH);
    {
        TMetafileCanvas canvas(mf);
        draw(canvas);
    }
    return mf;
}

QImage Play(const TMetafile& mf, double zoom)
{
    QImage image(int(kW * zoom), int(kH * zoom), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PlayMetafile(mf, painter, QRectF(0, 0, kW * zoom, kH * zoom));
    return image;
}

QImage PaintDirect(const std::function<void(TCanvas&)>& draw)
{
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        TPainterCanvas canvas(painter);
        draw(canvas);
    }
    return image;
}

bool IsDark(QRgb c)
{
    return qGray(c) < 128;
}

// The box holding every pixel darker than mid grey; empty when there is none.
QRect DarkBox(const QImage& image, const QRect& within)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (image.rect().contains(x, y) && IsDark(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The most memory the process has held at once so far, in kilobytes.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void DrawScene(TCanvas& c)
{
    c.Brush.Color = 0x0000FF; // red
    c.FillRect(QRect(10, 10, 40, 20));
    c.Brush.Color = 0xFF0000; // blue
    c.Pen.Color = 0;
    c.Rectangle(60, 10, 100, 40);
    c.Brush.Style = TBrushStyle::bsClear;
    c.Font.Name = "Arial";
    c.Font.Height = -13;
    c.TextOut(10, 100, QStringLiteral("HHHH"));
}

} // namespace

TEST(EmfPlayer, FiguresLandWhereRecordedAtEveryZoom)
{
    const TMetafile mf = Record(DrawScene);
    struct Probe {
        int X, Y;
        QRgb Colour;
    };
    // Points in page pixels; at each zoom the probe reads the middle of that pixel.
    const Probe probes[] = {
        /* 1 */ {20, 15, qRgb(255, 0, 0)},  // inside the fill
        /* 2 */ {49, 29, qRgb(255, 0, 0)},  // the fill's last pixel
        /* 3 */ {50, 15, qRgb(255, 255, 255)}, // right edge excluded
        /* 4 */ {9, 9, qRgb(255, 255, 255)},
        /* 5 */ {60, 10, qRgb(0, 0, 0)},    // outline corner
        /* 6 */ {80, 25, qRgb(0, 0, 255)},  // rectangle inside
        /* 7 */ {99, 39, qRgb(0, 0, 0)},    // outline through the last pixel inside
        /* 8 */ {100, 40, qRgb(255, 255, 255)},
    };
    for (double zoom : {1.0, 2.0}) {
        const QImage image = Play(mf, zoom);
        image.save(OutputPath(QStringLiteral("player-scene-%1.png").arg(int(zoom * 100))));
        for (size_t row = 0; row < std::size(probes); ++row) {
            const Probe& p = probes[row];
            const int x = int((p.X + 0.5) * zoom), y = int((p.Y + 0.5) * zoom);
            EXPECT_EQ(image.pixel(x, y), p.Colour) << "zoom " << zoom << " row " << row + 1;
        }
        // Text is drawn inside its cell: from the reference point, the recorded advances wide.
        const TMeasuredFont& m = TextMeasure::Font("Arial", -13, false, false);
        const int width = m.TextWidth(u"HHHH");
        const QRect ink = DarkBox(image, QRect(0, int(90 * zoom), image.width(), int(40 * zoom)));
        ASSERT_FALSE(ink.isEmpty()) << "zoom " << zoom;
        EXPECT_GE(ink.left(), int(10 * zoom));
        EXPECT_LE(ink.left(), int(13 * zoom));
        EXPECT_LE(ink.right(), int((10 + width) * zoom));
        EXPECT_GE(ink.right(), int((10 + width - 4) * zoom));
        EXPECT_GE(ink.top(), int(100 * zoom));
        EXPECT_LE(ink.bottom(), int((100 + m.Ascent()) * zoom));
    }
}

TEST(EmfPlayer, PlaybackLooksLikeDirectPainting)
{
    auto scene = [](TCanvas& c) {
        DrawScene(c);
        const QRect clip(10, 120, 30, 20);
        c.Font.Color = 0x008000;
        c.ExtTextOut(10, 122, ETO_CLIPPED, &clip, QStringLiteral("Testo lungo e tagliato"));
        c.Font.Escapement = 900;
        c.TextOut(200, 150, QStringLiteral("Su"));
    };
    const QImage played = Play(Record(scene), 1.0);
    const QImage direct = PaintDirect(scene);
    EXPECT_EQ(played, direct);
}

TEST(EmfPlayer, ClippingFollowsSaveAndRestore)
{
    const TMetafile mf = Record([](TCanvas& c) {
        c.SaveDC();
        c.IntersectClipRect(20, 20, 60, 60);
        c.Brush.Color = 0;
        c.FillRect(QRect(0, 0, kW, kH));
        c.RestoreDC(-1);
        c.Brush.Color = 0x0000FF;
        c.FillRect(QRect(100, 100, 10, 10));
        const QRect clip(150, 10, 20, 30);
        c.Font.Height = -30;
        c.ExtTextOut(140, 10, ETO_CLIPPED, &clip, QStringLiteral("MMMMMM"));
    });
    const QImage image = Play(mf, 1.0);
    EXPECT_EQ(DarkBox(image, QRect(0, 0, 100, 100)), QRect(20, 20, 40, 40));
    EXPECT_EQ(image.pixel(105, 105), qRgb(255, 0, 0)) << "the clip is gone after RestoreDC";
    const QRect ink = DarkBox(image, QRect(120, 0, 120, 60));
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_TRUE(QRect(150, 10, 20, 30).contains(ink)) << "clipped text stays in its rectangle";
}

TEST(EmfPlayer, BitmapsAreStretchedIntoTheirRectangle)
{
    QImage source(4, 2, QImage::Format_RGB32);
    source.fill(Qt::black);
    source.setPixel(0, 0, qRgb(255, 0, 0));     // top left
    source.setPixel(3, 1, qRgb(0, 0, 255));     // bottom right
    const TMetafile mf = Record([&](TCanvas& c) { c.StretchDraw(QRect(40, 40, 40, 20), source); });
    for (double zoom : {1.0, 2.0}) {
        const QImage image = Play(mf, zoom);
        auto at = [&](int x, int y) { return image.pixel(int((x + 0.5) * zoom), int((y + 0.5) * zoom)); };
        EXPECT_EQ(at(42, 42), qRgb(255, 0, 0)) << zoom;
        EXPECT_EQ(at(78, 58), qRgb(0, 0, 255)) << zoom;
        EXPECT_EQ(at(60, 45), qRgb(0, 0, 0)) << zoom;
        EXPECT_EQ(at(39, 39), qRgb(255, 255, 255)) << zoom;
        EXPECT_EQ(at(80, 60), qRgb(255, 255, 255)) << zoom;
    }
}

TEST(EmfPlayer, TurnedTextRunsUpwardFromItsReferencePoint)
{
    const TMetafile mf = Record([](TCanvas& c) {
        c.Brush.Style = TBrushStyle::bsClear;
        c.Font.Escapement = 900;
        c.Font.Orientation = 900;
        c.Font.Height = -20;
        c.TextOut(100, 140, QStringLiteral("WWWW"));
    });
    const QImage image = Play(mf, 1.0);
    const QRect ink = DarkBox(image, image.rect());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 100);
    EXPECT_LE(ink.right(), 100 + 20);
    EXPECT_LE(ink.bottom(), 140);
    EXPECT_GT(ink.height(), ink.width()) << "the text runs up the page";
}

TEST(EmfPlayer, ARecordRoutineSeesTheDeviceStateAndCanStopOrRecolour)
{
    const TMetafile mf = Record([](TCanvas& c) {
        c.Brush.Style = TBrushStyle::bsClear;
        c.Font.Name = "Courier New";
        c.Font.Style = fsBold;
        c.Font.Color = 0x00FF00;
        c.Pen.Width = 5;
        c.MoveTo(0, 0);
        c.LineTo(10, 10);
        c.TextOut(10, 10, QStringLiteral("primo"));
        c.Font.Name = "Arial";
        c.Font.Style = 0;
        c.Font.Color = 0;
        c.Font.Height = -40;
        c.TextOut(10, 60, QStringLiteral("IIII"));
    });
    const TEmfRecords records(mf.Data());

    // Without a painter: the state only, as the export reads it.
    TEmfPlayer state(records, nullptr, QRectF(0, 0, kW, kH));
    std::vector<std::pair<QString, uint32_t>> seen;
    int played = 0;
    const bool completed = state.Enumerate([&](TEmfPlayer& p, const TEmfRecord& r) {
        if (r.Type == Emf::EMR_EXTTEXTOUTW) {
            seen.emplace_back(p.Font().FaceName, p.TextColor());
            EXPECT_EQ(p.PenWidth(), 5);
            if (seen.size() == 1) {
                EXPECT_EQ(p.Font().Weight, 700);
            }
        }
        p.PlayRecord(r);
        ++played;
        return seen.size() < 1; // stop at the first text record
    });
    EXPECT_FALSE(completed);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "Courier New");
    EXPECT_EQ(seen[0].second, 0x00FF00u);
    EXPECT_LT(played, records.Count());

    // With a painter: the second text record drawn in blue instead of black.
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TEmfPlayer player(records, &painter, QRectF(0, 0, kW, kH));
        int texts = 0;
        player.Enumerate([&](TEmfPlayer& p, const TEmfRecord& r) {
            if (r.Type == Emf::EMR_EXTTEXTOUTW && ++texts == 2) {
                const uint32_t saved = p.TextColor();
                p.SetTextColor(0xFF0000);
                p.PlayRecord(r);
                p.SetTextColor(saved);
            } else {
                p.PlayRecord(r);
            }
            return true;
        });
    }
    bool blue = false;
    for (int y = 60; y < 100 && !blue; ++y)
        for (int x = 10; x < 60 && !blue; ++x)
            blue = image.pixel(x, y) == qRgb(0, 0, 255);
    EXPECT_TRUE(blue);
}

TEST(EmfPlayer, OpaqueTextFillsItsCellWithTheBrushColour)
{
    const TMetafile mf = Record([](TCanvas& c) {
        c.Brush.Color = 0x00FFFF; // yellow
        c.Font.Height = -13;
        c.TextOut(20, 20, QStringLiteral("ab"));
    });
    const QImage image = Play(mf, 1.0);
    const TMeasuredFont& m = TextMeasure::Font("Arial", -13, false, false);
    EXPECT_EQ(image.pixel(20, 20 + m.Height() - 1), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(20, 20 + m.Height()), qRgb(255, 255, 255));
}

TEST(EmfPlayer, UnderlineAndStrikeOutAreDrawnUnderAndThroughTheGlyphs)
{
    // "mmmm" has no descender and gaps between its stems: a row dark across the whole text
    // below the glyphs is the underline, one inside them the strike-out.
    auto record = [](uint8_t style) {
        return Record([style](TCanvas& c) {
            c.Brush.Style = TBrushStyle::bsClear;
            c.Font.Height = -40;
            c.Font.Style = style;
            c.TextOut(20, 20, QStringLiteral("mmmm"));
        });
    };
    // Rows of the image dark across at least 95 % of the box's width.
    auto solidRows = [](const QImage& image, const QRect& box) {
        std::vector<int> rows;
        for (int y = box.top() - box.height(); y <= box.bottom() + box.height(); ++y) {
            int dark = 0;
            for (int x = box.left(); x <= box.right(); ++x)
                dark += image.rect().contains(x, y) && IsDark(image.pixel(x, y)) ? 1 : 0;
            if (dark * 100 >= box.width() * 95)
                rows.push_back(y);
        }
        return rows;
    };
    struct Row {
        const char* Name;
        uint8_t Style;
        double Zoom;
        bool Under, Through;
    };
    const Row rows[] = {
        {"plain text has neither", 0, 1.0, false, false},
        {"underlined", fsUnderline, 1.0, true, false},
        {"struck out", fsStrikeOut, 1.0, false, true},
        {"both", fsUnderline | fsStrikeOut, 1.0, true, true},
        {"underlined at half size keeps a line", fsUnderline, 0.5, true, false},
        {"underlined at twice the size", fsUnderline, 2.0, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const QRect glyphs = DarkBox(Play(record(0), row.Zoom), QRect(0, 0, int(kW * row.Zoom), int(kH * row.Zoom)));
        ASSERT_FALSE(glyphs.isEmpty());
        const std::vector<int> solid = solidRows(Play(record(row.Style), row.Zoom), glyphs);
        const bool under = std::any_of(solid.begin(), solid.end(), [&](int y) {
            return y > glyphs.bottom() && y <= glyphs.bottom() + glyphs.height() / 3;
        });
        const bool through = std::any_of(solid.begin(), solid.end(), [&](int y) {
            return y > glyphs.top() + glyphs.height() / 4 && y < glyphs.bottom() - glyphs.height() / 4;
        });
        EXPECT_EQ(under, row.Under);
        EXPECT_EQ(through, row.Through);
    }
}

TEST(EmfPlayer, TextNoGlyphCanBeRenderedForIsLeftOutAndTheRestDrawn)
{
    // A damaged page's mapping may stretch glyphs beyond anything the font engine renders.
    struct Row {
        const char* Name;
        QTransform Transform;
        bool Drawn;
        int FontHeight = -13;
    };
    const Row rows[] = {
        {"plain", QTransform(), true},
        {"a million times wider and a million times flatter", QTransform::fromScale(1e6, 1e-6), false},
        {"flattened to nothing", QTransform::fromScale(1, 0), false},
        {"not finite", QTransform::fromScale(std::numeric_limits<double>::infinity(), 1), false},
        {"a glyph taller than any page", QTransform::fromScale(2000, 2000), false},
        // Far wider than high, as a damaged reference device or world transform makes text:
        // filled from the glyphs' outlines (the T's bar crosses the image), never rasterised
        // by the font engine, which fails on such a glyph.
        {"twenty times wider than high", QTransform::fromScale(20, 1), true},
        {"eight hundred times wider than high", QTransform(800, 0, 0, 1, -2000, 0), true},
        {"64 times wider and 0.08 as high, in a larger font", QTransform(64, 0, 0, 0.08, -500, 0), true, -27},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setWorldTransform(row.Transform);
            TPainterCanvas canvas(painter);
            canvas.Font.Height = row.FontHeight;
            canvas.TextOut(2, 2, QStringLiteral("Testo"));
        }
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x)
                inked = image.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(inked, row.Drawn);
    }
}

TEST(EmfPlayer, TextTurnedAnyWayAndStretchedIsDrawnWhereAGlyphFitsTheDeviceAndLeftOutWhereNot)
{
    // Text turned by its escapement and then stretched along the device's x axis, as a lopsided
    // reference device or world transform stretches it: at 45 degrees both rows of the transform
    // are equally long while the glyph is stretched thousands to one along a diagonal. Each row
    // plays a recorded run into an image. The middle H's bar lies at the image's centre, so part
    // of it is drawn whatever the stretch; a glyph longer than the largest device glyph is left out.
    constexpr int kSide = 160;
    constexpr double kBarAboveBaseline = 4.5; // half the height of a capital of a 13-pixel font
    enum class TInk { Drawn, LeftOut, Sliver };
    struct Stretch {
        double Ratio;
        double Thin; // the glyph's device size across its stretch, in pixels
        TInk Ink;
    };
    const Stretch stretches[] = {
        {1, 13, TInk::Drawn},     {1, 3, TInk::Drawn},       {2, 4, TInk::Drawn},   {8, 4, TInk::Drawn},
        {9, 4, TInk::Drawn},      {64, 4, TInk::Drawn},      {800, 13, TInk::Drawn},
        {1250, 13, TInk::Drawn},   // 16,250 pixels along: nearly the largest glyph
        {1300, 13, TInk::LeftOut}, // 16,900 pixels along
        {23000, 4, TInk::LeftOut}, // 92,000
        // Glyphs a pixel or less thin, filled from their outlines: they ink a line at some angles
        // and no pixel at others, and only have to play. The two of small area are those that
        // Qt hands to FreeType, which cannot rasterise them (as with emf-7).
        {23000, 0.5, TInk::Sliver},
        {800, 1, TInk::Sliver},
        {23000, 0.1, TInk::Sliver},
    };
    for (int angle = 0; angle <= 360; angle += 15) {
        const TMetafile mf = Record([angle](TCanvas& c) {
            c.Font.Height = -13;
            c.Font.Escapement = angle * 10;
            c.TextAlign = TA_CENTER | TA_BASELINE;
            c.Brush.Style = TBrushStyle::bsClear;
            c.TextOut(kW / 2, kH / 2, QStringLiteral("HHHHH"));
        });
        for (const Stretch& s : stretches) {
            SCOPED_TRACE(testing::Message() << angle << " degrees, " << s.Ratio << " to 1, " << s.Thin << " pixels thin");
            const QTransform stretch = QTransform::fromScale(s.Ratio * s.Thin / 13, s.Thin / 13);
            const QPointF bar = QPointF(kW / 2.0, kH / 2.0) + QTransform().rotate(-angle).map(QPointF(0, -kBarAboveBaseline));
            const QPointF centre = QPointF(kSide / 2.0, kSide / 2.0) - stretch.map(bar);
            QImage image(kSide, kSide, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                painter.setWorldTransform(stretch * QTransform::fromTranslate(centre.x(), centre.y()));
                PlayMetafile(mf, painter, QRectF(0, 0, kW, kH));
            }
            int inked = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    inked += image.pixel(x, y) != qRgb(255, 255, 255);
            if (s.Ink == TInk::Drawn) {
                EXPECT_GE(inked, 4);
            } else if (s.Ink == TInk::LeftOut) {
                EXPECT_EQ(inked, 0);
            }
        }
    }
}

TEST(EmfPlayer, CharactersTheFontLacksAreDrawnFromAFaceThatHasThem)
{
    // "Arial" is Liberation Sans, which has no Arabic and no emoji; the system's DejaVu Sans has
    // both. U+0378 is no character at all: no face has it, and it keeps the font's empty box.
    auto paint = [](const QString& text) {
        return PaintDirect([&](TCanvas& c) {
            c.Brush.Style = TBrushStyle::bsClear;
            c.Font.Name = "Arial";
            c.Font.Height = -40;
            c.TextOut(10, 10, text);
        });
    };
    const QImage box = paint(QStringLiteral("\u0378"));
    ASSERT_FALSE(DarkBox(box, box.rect()).isEmpty()) << "the empty box is drawn";
    struct Row {
        const char* Name;
        QString Text;
    };
    const Row rows[] = {
        {"an Arabic letter", QStringLiteral("\u0633")},
        {"an emoji beyond the basic plane", QStringLiteral("\U0001F600")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const QImage image = paint(row.Text);
        EXPECT_FALSE(DarkBox(image, image.rect()).isEmpty()) << "inked";
        EXPECT_NE(image, box) << "not the empty box";
    }
    // Beside such a character, text the font holds is drawn with the same glyphs at the same
    // places as alone.
    const QImage held = paint(QStringLiteral("Testo"));
    const QImage mixed = paint(QStringLiteral("Testo\u0633\U0001F600"));
    const int end = 10 + TextMeasure::Font("Arial", -40, false, false).TextWidth(u"Testo") - 2;
    EXPECT_EQ(held.copy(0, 0, end, kH), mixed.copy(0, 0, end, kH));
}

TEST(EmfPlayer, CharactersTheFontLacksCostWhatTheyAreDrawnAtUnderAHugeFont)
{
    // Text on a square page shown 200 pixels square, a fortieth of the page in from its corner.
    constexpr int kShown = 200;
    auto play = [](int page, int height, const QString& text) {
        TMetafile mf;
        mf.SetWidth(page);
        mf.SetHeight(page);
        {
            TMetafileCanvas c(mf);
            c.Brush.Style = TBrushStyle::bsClear;
            c.Font.Name = "Arial";
            c.Font.Height = -height;
            c.TextOut(page / 40, page / 40, text);
        }
        QImage image(kShown, kShown, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PlayMetafile(mf, painter, QRectF(0, 0, kShown, kShown));
        return image;
    };
    // No installed face holds Devanagari or Gurmukhi: Qt stands in with a face of its own that
    // draws an empty box, rasterised (and outlined) at the font's own size however small it is
    // shown. In a font 32,767 or 20,000 pixels high, on a page 40,000 pixels square, such a letter
    // grows the process's peak memory by far less than the gigabyte a box 32,767 pixels square
    // takes.
    constexpr long kMostGrowthKb = 256 * 1024;
    struct Script {
        const char* Name;
        QString Letter;
    };
    const Script scripts[] = {{"Devanagari", QStringLiteral("\u0915")}, {"Gurmukhi", QStringLiteral("\u0A20")}};
    for (const Script& script : scripts) {
        for (int height : {32767, 20000}) {
            SCOPED_TRACE(testing::Message() << script.Name << " at " << height);
            const long before = PeakKilobytes();
            play(40000, height, script.Letter);
            EXPECT_LT(PeakKilobytes() - before, kMostGrowthKb);
        }
    }
    // Such a font's fallback faces are drawn scaled up from a smaller size, at the places the
    // text gives: Arabic (from DejaVu Sans) beside Latin in a font of 4,096 pixels on a page of
    // 16,000 looks as in a font of 2,048 on a page of 8,000.
    const QImage large = play(16000, 4096, QStringLiteral("\u0633H"));
    EXPECT_EQ(large, play(8000, 2048, QStringLiteral("\u0633H")));
    EXPECT_GT(DarkBox(large, large.rect()).width(), 50) << "both letters inked";
}
