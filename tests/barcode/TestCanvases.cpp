/*
 * Paints into a white RGB32 image through a QPainter that begins in the constructor and ends in
 * TakeImage. Before each line, rectangle or polygon, Realise turns the canvas's Pen and Brush into
 * the painter's, so descriptions set on the canvas take effect only at the next such call.
 */
#include "TestCanvases.h"

#include <QPolygon>

namespace {

// Builds the QColor from the red, green and blue components that ColorRed, ColorGreen and
// ColorBlue pick out of a TColor.
QColor ToQColor(TColor c) { return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)); }

} // namespace

TImageCanvas::TImageCanvas(int width, int height) : FImage(width, height, QImage::Format_RGB32)
{
    FImage.fill(Qt::white);
    FPainter.begin(&FImage);
    // With no antialiasing each pixel is either covered or not, so images compare exactly.
    FPainter.setRenderHint(QPainter::Antialiasing, false);
}

QImage TImageCanvas::TakeImage()
{
    // Ends the painter only while it is active, so TakeImage can be called more than once.
    if (FPainter.isActive())
        FPainter.end();
    return FImage;
}

void TImageCanvas::Realise()
{
    if (Pen.Style == TPenStyle::psClear) {
        FPainter.setPen(Qt::NoPen);
    } else {
        QPen pen(ToQColor(Pen.Color));
        pen.setWidth(Pen.Width <= 1 ? 0 : Pen.Width); // 0: the cosmetic one-pixel pen
        FPainter.setPen(pen);
    }
    FPainter.setBrush(Brush.Style == TBrushStyle::bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(Brush.Color)));
}

void TImageCanvas::LineTo(int x, int y)
{
    Realise();
    FPainter.drawLine(FPosition, QPoint(x, y));
    FPosition = {x, y};
}

void TImageCanvas::Rectangle(int left, int top, int right, int bottom)
{
    Realise();
    // Rectangle's right and bottom are excluded: (0, 0, 4, 3) becomes the QRect from (0, 0) to (3,
    // 2).
    FPainter.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void TImageCanvas::FillRect(const QRect& rect)
{
    // FillRect takes Brush.Color whatever Brush.Style is, and draws no outline.
    FPainter.fillRect(rect, ToQColor(Brush.Color));
}

void TImageCanvas::Polygon(std::span<const QPoint> points)
{
    Realise();
    FPainter.drawPolygon(QPolygon(QList<QPoint>(points.begin(), points.end())));
}

void TImageCanvas::TextOut(int x, int y, const QString& text)
{
    ExtTextOut(x, y, 0, nullptr, text, {});
}

void TImageCanvas::ExtTextOut(int x, int y, uint32_t, const QRect*, const QString& text, std::span<const int>)
{
    // The font colour stays in the painter until the next Realise replaces it.
    FPainter.setPen(ToQColor(Font.Color));
    // y is the top of the text, while drawText wants the base line, so the font's ascent is added.
    FPainter.drawText(QPoint(x, y + FPainter.fontMetrics().ascent()), text);
}

QSize TImageCanvas::TextExtent(const QString& text)
{
    return {FPainter.fontMetrics().horizontalAdvance(text), FPainter.fontMetrics().height()};
}

void TImageCanvas::StretchDraw(const QRect& dest, const QImage& image, const QRect& src)
{
    // A null source rectangle means the whole image.
    FPainter.drawImage(dest, image, src.isNull() ? image.rect() : src);
}
