// How a barcode lands on a canvas: one filled polygon per element, short bars on the base line,
// and the canvas's pen and brush as they were.

#include "RecordingCanvas.h"
#include "barcode/Barcode.h"
#include "platform/gui/PainterCanvas.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct TElementBox {
    int Left, Right, Top, Bottom; // both ends included
    TColor Color;
};

TElementBox BoxOf(const TRecordingCanvas::TPolygon& p)
{
    return {p.Points[0].x(), p.Points[2].x(), p.Points[0].y(), p.Points[1].y(), p.Brush.Color};
}

} // namespace

TEST(BarcodePainting, ElementsShortBarsAndCanvasStateKept)
{
    TBarcode barcode;
    barcode.SetTyp(bcCodePostNet);
    barcode.SetText(QStringLiteral("1"));
    barcode.SetLeft(10);
    barcode.SetTop(5);
    barcode.SetHeight(12);
    barcode.SetColor(0x00FFEE);
    barcode.SetColorBar(0x112233);

    TRecordingCanvas canvas;
    const TPenDesc pen{0x0000FF, 3, TPenStyle::psDash};
    const TBrushDesc brush{0xFF0000, TBrushStyle::bsClear};
    canvas.Pen = pen;
    canvas.Brush = brush;
    barcode.DrawBarcode(canvas);

    // "51", digit 1 as three half bars and two full bars, each followed by a W1 space, "5".
    const TColor bar = 0x112233, space = 0x00FFEE;
    const TElementBox expected[] = {
        /* 0 */ {10, 10, 5, 17, bar},   {11, 12, 5, 17, space},
        /* 2 */ {13, 13, 13, 17, bar},  {14, 15, 5, 17, space}, // half bar: 12 * 2 div 5 = 4 high
        /* 4 */ {16, 16, 13, 17, bar},  {17, 18, 5, 17, space},
        /* 6 */ {19, 19, 13, 17, bar},  {20, 21, 5, 17, space},
        /* 8 */ {22, 22, 5, 17, bar},   {23, 24, 5, 17, space},
        /* 10 */ {25, 25, 5, 17, bar},  {26, 27, 5, 17, space},
        /* 12 */ {28, 28, 5, 17, bar},
    };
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
        EXPECT_EQ(polygon.Pen.Color, expected[i].Color);
        EXPECT_EQ(polygon.Pen.Width, 1);
        EXPECT_EQ(polygon.Pen.Style, TPenStyle::psSolid);
        EXPECT_EQ(polygon.Brush.Style, TBrushStyle::bsSolid) << "elements are filled";
    }
    EXPECT_EQ(canvas.Pen, pen);
    EXPECT_EQ(canvas.Brush, brush);
    EXPECT_EQ(canvas.OtherCalls, 0) << "the component paints no text";
    EXPECT_EQ(barcode.Width(), 19);
}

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
            x = box.Right + 1;
        }
        EXPECT_EQ(x - -7, barcode.Width()) << "Width is what the drawing covers";
    }
}

TEST(BarcodePainting, PixelsOfTheImage)
{
    // EAN-8 at module 2: the guard "505" is bar, space, bar of 2 pixels each.
    TBarcode barcode;
    barcode.SetTyp(bcCodeEAN8);
    barcode.SetText(QStringLiteral("1234567"));
    barcode.SetChecksum(true);
    barcode.SetModul(2);
    barcode.SetLeft(4);
    barcode.SetTop(3);
    barcode.SetHeight(10);
    QImage image(barcode.Width() + 8, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TPainterCanvas canvas(painter);
        barcode.DrawBarcode(canvas);
    }
    const auto black = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    EXPECT_FALSE(black(3, 8));
    EXPECT_TRUE(black(4, 8));
    EXPECT_TRUE(black(5, 8));
    EXPECT_FALSE(black(6, 8));
    EXPECT_FALSE(black(7, 8));
    EXPECT_TRUE(black(8, 3)) << "top row included";
    EXPECT_TRUE(black(9, 13)) << "Top + Height included";
    EXPECT_FALSE(black(8, 2));
    EXPECT_FALSE(black(8, 14));
    EXPECT_TRUE(black(4 + barcode.Width() - 1, 8)) << "the end guard's last bar";
    EXPECT_FALSE(black(4 + barcode.Width(), 8));
}
