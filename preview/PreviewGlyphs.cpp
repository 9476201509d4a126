/*
 * Draws the preview's 16 x 16 button and menu glyphs with QPainter at run time, one transparent
 * pixmap per call. PreviewGlyph paints through Draw, which compares the name with each known one
 * in turn and builds the shapes from the Sheet and PageArrow helpers. A name that matches none
 * leaves the pixmap untouched, so the icon stays fully transparent.
 */
#include "preview/PreviewGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstring>

namespace {
// A sheet of paper with its corner folded.
void Sheet(QPainter& p, const QRectF& r)
{
    // The top right corner is cut 3 units each way whatever the rect's size, which gives the
    // folded look.
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - 3, r.top());
    sheet.lineTo(r.right(), r.top() + 3);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    // This white brush stays set on the painter for whatever Draw paints next, unless Draw sets
    // another one.
    p.setBrush(Qt::white);
    p.drawPath(sheet);
}

// A triangle pointing left or right, with a bar in front of it for the first and last page.
void PageArrow(QPainter& p, bool right, bool bar)
{
    p.setBrush(Qt::black);
    QPolygonF triangle;
    if (right)
        triangle << QPointF(5, 3) << QPointF(11, 8) << QPointF(5, 13);
    else
        triangle << QPointF(11, 3) << QPointF(5, 8) << QPointF(11, 13);
    p.drawPolygon(triangle);
    // The bar stands beyond the triangle's point: at x 12 for a right arrow, whose tip is at 11,
    // and at x 2.5 for a left one, whose tip is at 5.
    if (bar)
        p.drawRect(right ? QRectF(12, 3, 1.5, 10) : QRectF(2.5, 3, 1.5, 10));
}

void Draw(QPainter& p, const char* name)
{
    // The name goes straight to strcmp, so it must be a valid, non-null string.
    const auto is = [name](const char* n) { return std::strcmp(name, n) == 0; };
    // The half-unit coordinates below put the 1-pixel outlines on pixel centres, which keeps them
    // sharp under antialiasing.
    p.setPen(QPen(Qt::black, 1));
    if (is("open")) {
        p.setBrush(QColor(230, 200, 90));
        p.drawRect(QRectF(1.5, 5.5, 13, 8));
        p.drawRect(QRectF(1.5, 3.5, 5, 2));
    } else if (is("save")) {
        p.setBrush(QColor(60, 80, 160));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
    } else if (is("print")) {
        Sheet(p, QRectF(4.5, 1.5, 7, 6));
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(QRectF(1.5, 7.5, 13, 5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 11.5, 7, 3));
    } else if (is("find")) {
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(1.5, 1.5, 8, 8));
        // The thicker pen is set only after the lens is drawn, so only the handle is bold.
        p.setPen(QPen(Qt::black, 2.5));
        p.drawLine(QPointF(9, 9), QPointF(14, 14));
    } else if (is("screen")) {
        p.setBrush(QColor(40, 90, 170));
        p.drawRect(QRectF(1.5, 2.5, 13, 9));
        p.drawLine(QPointF(8, 11.5), QPointF(8, 14.5));
        p.drawLine(QPointF(5, 14.5), QPointF(11, 14.5));
    } else if (is("close")) {
        p.setPen(QPen(QColor(170, 0, 0), 2.5));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
    } else if (is("onepage")) {
        Sheet(p, QRectF(3.5, 1.5, 9, 13));
    } else if (is("twopages")) {
        Sheet(p, QRectF(0.5, 2.5, 7, 11));
        Sheet(p, QRectF(8.5, 2.5, 7, 11));
    } else if (is("width")) {
        Sheet(p, QRectF(0.5, 1.5, 15, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
    } else if (is("first") || is("last")) {
        // First and last share one drawing, mirrored: "last" points right.
        PageArrow(p, is("last"), true);
    } else if (is("prev") || is("next")) {
        PageArrow(p, is("next"), false);
    }
}
} // namespace

QIcon PreviewGlyph(const char* name)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, name);
    // Painting ends before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}
