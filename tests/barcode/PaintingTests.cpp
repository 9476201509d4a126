// How a barcode lands on a canvas: one filled polygon per element, short bars on the base line,
// and the canvas's pen and brush as they were.

#include "RecordingCanvas.h"
#include "barcode/Barcode.h"
#include "platform/gui/PainterCanvas.h"
#include "platform/gui/Printer.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfPlayer.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The rectangle an element covers, read back from its polygon: Left and Right are x, Top and
// Bottom are y, and Color is the polygon's brush colour.
struct TElementBox {
    int Left, Right, Top, Bottom; // both ends included
    TColor Color;
};

// Reads the corners in the order the barcode gives them (top left, bottom left, bottom right, top
// right), as the first test checks for points 1 and 3. The polygon needs at least three points;
// only point 2's x and the y of points 0 and 1 are taken.
TElementBox BoxOf(const TRecordingCanvas::TPolygon& p)
{
    return {p.Points[0].x(), p.Points[2].x(), p.Points[0].y(), p.Points[1].y(), p.Brush.Color};
}

} // namespace

// PostNet with one digit, so every element is known: bars are one column wide and spaces two,
// running from x 10 to 28.
TEST(BarcodePainting, ElementsShortBarsAndCanvasStateKept)
{
    TBarcode barcode;
    barcode.SetTyp(bcCodePostNet);
    barcode.SetText(QStringLiteral("1"));
    barcode.SetLeft(10);
    barcode.SetTop(5);
    barcode.SetHeight(12);
    // SetColor gives the spaces' colour and SetColorBar the bars', as the expected boxes below
    // show.
    barcode.SetColor(0x00FFEE);
    barcode.SetColorBar(0x112233);

    TRecordingCanvas canvas;
    // A pen and brush unlike any an element uses, so the checks after drawing show the canvas got
    // them back instead of keeping the last element's.
    const TPenDesc pen{0x0000FF, 3, TPenStyle::psDash};
    const TBrushDesc brush{0xFF0000, TBrushStyle::bsClear};
    canvas.Pen = pen;
    canvas.Brush = brush;
    barcode.DrawBarcode(canvas);

    // "51", digit 1 as three half bars and two full bars, each followed by a W1 space, "5".
    const TColor bar = 0x112233, space = 0x00FFEE;
    // Full elements run from Top 5 to 5 + 12 = 17. A half bar keeps the same bottom and starts 4
    // rows higher, at 17 - 4 = 13.
    const TElementBox expected[] = {
        /* 0 */ {10, 10, 5, 17, bar},   {11, 12, 5, 17, space},
        /* 2 */ {13, 13, 13, 17, bar},  {14, 15, 5, 17, space}, // half bar: 12 * 2 div 5 = 4 high
        /* 4 */ {16, 16, 13, 17, bar},  {17, 18, 5, 17, space},
        /* 6 */ {19, 19, 13, 17, bar},  {20, 21, 5, 17, space},
        /* 8 */ {22, 22, 5, 17, bar},   {23, 24, 5, 17, space},
        /* 10 */ {25, 25, 5, 17, bar},  {26, 27, 5, 17, space},
        /* 12 */ {28, 28, 5, 17, bar},
    };
    // Exactly thirteen polygons: any extra fill, a background under the whole code for example,
    // fails here.
    ASSERT_EQ(canvas.Polygons.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(testing::Message() << "element " << i);
        const auto& polygon = canvas.Polygons[i];
        ASSERT_EQ(polygon.Points.size(), 4u);
        const TElementBox box = BoxOf(polygon);
        EXPECT_EQ(polygon.Points[1], QPoint(box.Left, box.Bottom));
        EXPECT_EQ(polygon.Points[3], QPoint(box.Right, box.Top));
        EXPECT_EQ(box.Left, expected[i].Left);
        EXPECT_EQ(box.Right, expected[i].Right);
        EXPECT_EQ(box.Top, expected[i].Top);
        EXPECT_EQ(box.Bottom, expected[i].Bottom);
        EXPECT_EQ(box.Color, expected[i].Color);
        // Each element is outlined with a one-pixel solid pen of its own fill colour, so the
        // outline adds no edge of another colour.
        EXPECT_EQ(polygon.Pen.Color, expected[i].Color);
        EXPECT_EQ(polygon.Pen.Width, 1);
        EXPECT_EQ(polygon.Pen.Style, TPenStyle::psSolid);
        EXPECT_EQ(polygon.Brush.Style, TBrushStyle::bsSolid) << "elements are filled";
    }
    EXPECT_EQ(canvas.Pen, pen);
    EXPECT_EQ(canvas.Brush, brush);
    EXPECT_EQ(canvas.OtherCalls, 0) << "the component paints no text";
    // Width counts columns with both ends included: 28 - 10 + 1 = 19.
    EXPECT_EQ(barcode.Width(), 19);
}

// Five symbologies with a wide module and a ratio other than 2, drawn from a negative Left, must
// tile their width. Each polygon starts at the column after the previous one ends, with no overlap
// and no gap.
TEST(BarcodePainting, CoversItsWholeRectangleWithoutGaps)
{
    const TBarcodeType types[] = {bcCodeEAN13, bcCode128B, bcCode39, bcCodeCodabar, bcCodeUPC_Supp5};
    for (TBarcodeType type : types) {
        SCOPED_TRACE(BarcodeTypeInfo[type].Name);
        TBarcode barcode;
        barcode.SetTyp(type);
        barcode.SetText(QStringLiteral("12345"));
        barcode.SetModul(3);
        barcode.SetRatio(2.5);
        barcode.SetLeft(-7);
        barcode.SetHeight(30);
        TRecordingCanvas canvas;
        barcode.DrawBarcode(canvas);
        int x = -7;
        for (const auto& polygon : canvas.Polygons) {
            const TElementBox box = BoxOf(polygon);
            EXPECT_EQ(box.Left, x);
            EXPECT_GE(box.Right, box.Left);
            // The next element must start here. With no polygon at all, x stays -7 and the check
            // below then wants Width 0.
            x = box.Right + 1;
        }
        // x - -7 is the number of columns from Left to the last Right: a last Right of 92 gives
        // 100.
        EXPECT_EQ(x - -7, barcode.Width()) << "Width is what the drawing covers";
    }
}

namespace {

// Where the painted bars are looked at: on screen, in a page recorded and played back, and on a
// printer's sheet at three device pixels per page pixel.
enum class TSurface { Screen, PlayedBack, Printed };

// Paints the barcode on a white page of the given size and returns the result. For the printer,
// the returned image is three times the page in each direction.
QImage PaintOn(TSurface surface, TBarcode& barcode, QSize page)
{
    if (surface == TSurface::Screen) {
        QImage image(page, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TPainterCanvas canvas(painter);
        barcode.DrawBarcode(canvas);
        return image;
    }
    TMetafile metafile;
    metafile.SetWidth(page.width());
    metafile.SetHeight(page.height());
    {
        TMetafileCanvas canvas(metafile);
        barcode.DrawBarcode(canvas);
    }
    if (surface == TSurface::PlayedBack) {
        QImage image(page, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PlayMetafile(metafile, painter, QRectF(QPointF(0, 0), page));
        return image;
    }
    TRecordingPrinter printer;
    printer.Resolution = 288;
    // A paper size set by hand, with 2000 and 200 as PaperWidth and PaperLength.
    printer.Mode.PaperSize = DMPAPER_USER;
    printer.Mode.PaperWidth = 2000; // 20 cm, wider than any page below
    printer.Mode.PaperLength = 200;
    printer.BeginDoc();
    // The target rectangle is three times the page, so each page pixel becomes a 3 by 3 block of
    // device pixels.
    PlayMetafile(metafile, *printer.Canvas(), QRectF(QPointF(0, 0), page * 3));
    printer.EndDoc();
    // Takes only the first printed sheet, cut from its top left corner to the scaled page, since
    // the paper is larger.
    return printer.PrintedPages.at(0).copy(QRect(QPoint(0, 0), page * 3));
}

} // namespace

// Every element covers exactly the pixels its polygon gives, both ends included, at every
// module and on every surface; the space between the rows of a short bar and the top stays
// unpainted.
TEST(BarcodePainting, PixelsOfTheImage)
{
    struct Row {
        const char* Name;
        TBarcodeType Typ;
        const char* Text;
        int Modul;
        double Ratio;
    };
    // Modules 1 to 3 and ratios 2, 2.5 and 3 put wide elements on several widths; each row is
    // painted on all three surfaces.
    const Row rows[] = {
        {"EAN-8, module 1", bcCodeEAN8, "1234567", 1, 2.0},
        {"EAN-8, module 2", bcCodeEAN8, "1234567", 2, 2.0},
        {"PostNet half bars, module 1", bcCodePostNet, "1", 1, 2.0},
        {"PostNet half bars, module 2", bcCodePostNet, "1", 2, 2.0},
        {"Code 39, module 1, ratio 3", bcCode39, "AB", 1, 3.0},
        {"Code 128, module 3, ratio 2.5", bcCode128B, "Ab", 3, 2.5},
    };
    const std::pair<TSurface, const char*> surfaces[] = {
        {TSurface::Screen, "on screen"}, {TSurface::PlayedBack, "played back"}, {TSurface::Printed, "printed"}};
    // Colours unlike each other and unlike the white page, so an unpainted pixel, a bar pixel and
    // a space pixel can be told apart.
    const TColor bar = 0x000000, space = 0x00FFFF;
    for (const Row& row : rows) {
        TBarcode barcode;
        barcode.SetTyp(row.Typ);
        barcode.SetText(QString::fromLatin1(row.Text));
        barcode.SetChecksum(true);
        barcode.SetModul(row.Modul);
        barcode.SetRatio(row.Ratio);
        // Left 4 with a page Width + 8 wide leaves 4 white columns on each side. Top 3 and Height
        // 12 reach row 15 of 20, leaving rows 16 to 19 white.
        barcode.SetLeft(4);
        barcode.SetTop(3);
        barcode.SetHeight(12);
        barcode.SetColorBar(bar);
        barcode.SetColor(space);
        TRecordingCanvas recorded;
        barcode.DrawBarcode(recorded);
        const QSize page(barcode.Width() + 8, 20);
        // What the polygons give, a pixel of the page for each.
        QImage expected(page, QImage::Format_RGB32);
        expected.fill(Qt::white);
        for (const auto& polygon : recorded.Polygons) {
            const TElementBox box = BoxOf(polygon);
            for (int y = box.Top; y <= box.Bottom; ++y)
                for (int x = box.Left; x <= box.Right; ++x)
                    expected.setPixel(x, y, ColorOfRef(box.Color).rgb());
        }
        // Polygon 2 is the first half bar, as in the first test. It starts 12 - 4 = 8 rows below
        // the top, so rows 3 to 10 of its column must stay white.
        if (row.Typ == bcCodePostNet) {
            ASSERT_EQ(BoxOf(recorded.Polygons[2]).Top, 3 + 8) << "a half bar of height 12 covers rows 8 to 12";
        }
        for (const auto& [surface, where] : surfaces) {
            SCOPED_TRACE(testing::Message() << row.Name << ", " << where);
            const QImage image = PaintOn(surface, barcode, page);
            // The printed image is three times larger; x / scale and y / scale map each device
            // pixel back to its page pixel.
            const int scale = surface == TSurface::Printed ? 3 : 1;
            ASSERT_EQ(image.size(), page * scale);
            int wrong = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb want = expected.pixel(x / scale, y / scale);
                    // Every wrong pixel is counted, but only the first three are reported, which
                    // keeps a failing case readable.
                    if (image.pixel(x, y) != want && ++wrong <= 3)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << image.pixel(x, y)
                                      << ", not " << want;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}
