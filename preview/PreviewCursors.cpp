#include "preview/PreviewCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <optional>

namespace {
constexpr int kFirst = crHandFlat;
constexpr int kCount = 11;

// The cursor resources of the program, in the order of their numbers.
constexpr std::array<const char*, kCount> kNames = {
    "HAND_FLAT", "HAND_GRAB", "MOVE_ALL", "MOVE_N", "MOVE_S", "MOVE_E",
    "MOVE_W", "MOVE_NE", "MOVE_NW", "MOVE_SE", "MOVE_SW",
};

std::array<std::optional<QCursor>, kCount>& Loaded()
{
    static std::array<std::optional<QCursor>, kCount> cursors;
    return cursors;
}

// A 32 x 32 picture drawn in black with a white outline, so it shows on the grey panel and on
// white pages alike; the hot spot is the centre.
QCursor Drawn(const QPainterPath& shape)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::black);
    p.drawPath(shape);
    p.end();
    return QCursor(pixmap, 16, 16);
}

// One arrow head pointing from the centre in direction (dx, dy), each -1, 0 or 1.
QPainterPath ArrowHead(int dx, int dy)
{
    QPainterPath head;
    head.moveTo(0, -14);
    head.lineTo(6, -6);
    head.lineTo(-6, -6);
    head.closeSubpath();
    QTransform turn;
    turn.translate(16, 16);
    // Rotation from "up" (north) to the direction, clockwise on the screen.
    double angle = 0;
    if (dx == 0)
        angle = dy < 0 ? 0 : 180;
    else if (dy == 0)
        angle = dx > 0 ? 90 : 270;
    else
        angle = dy < 0 ? (dx > 0 ? 45 : 315) : (dx > 0 ? 135 : 225);
    turn.rotate(angle);
    return turn.map(head);
}

QPainterPath Anchor()
{
    QPainterPath dot;
    dot.addEllipse(QPointF(16, 16), 3, 3);
    return dot;
}

QPainterPath Hand(bool grabbing)
{
    QPainterPath hand;
    hand.addRoundedRect(QRectF(9, 14, 15, 13), 4, 4);
    const int fingers = 4;
    for (int i = 0; i < fingers; ++i) {
        const double x = 9.5 + i * 3.6;
        hand.addRoundedRect(QRectF(x, grabbing ? 11 : 4 + (i == 0 || i == 3 ? 3 : 0), 3, grabbing ? 5 : 12), 1.5, 1.5);
    }
    hand.addRoundedRect(QRectF(4, grabbing ? 15 : 12, 7, 4), 2, 2); // the thumb
    return hand.simplified();
}

QCursor Make(int index)
{
    // Direction of each MOVE_ cursor after MOVE_ALL: N, S, E, W, NE, NW, SE, SW.
    static constexpr int kDx[] = {0, 0, 1, -1, 1, -1, 1, -1};
    static constexpr int kDy[] = {-1, 1, 0, 0, -1, -1, 1, 1};
    switch (index) {
    case 0: return Drawn(Hand(false));
    case 1: return Drawn(Hand(true));
    case 2: {
        QPainterPath all = Anchor();
        for (int d = 0; d < 4; ++d)
            all.addPath(ArrowHead(kDx[d], kDy[d]));
        return Drawn(all);
    }
    default: {
        QPainterPath one = Anchor();
        one.addPath(ArrowHead(kDx[index - 3], kDy[index - 3]));
        return Drawn(one);
    }
    }
}
} // namespace

void LoadPreviewCursors()
{
    for (int i = 0; i < kCount; ++i)
        Loaded()[size_t(i)] = Make(i);
}

void DestroyPreviewCursors()
{
    for (auto& cursor : Loaded())
        cursor.reset();
}

QCursor PreviewCursor(int number)
{
    const int i = number - kFirst;
    if (i < 0 || i >= kCount || !Loaded()[size_t(i)])
        return QCursor(Qt::ArrowCursor);
    return *Loaded()[size_t(i)];
}

const char* PreviewCursorName(int number)
{
    const int i = number - kFirst;
    return i < 0 || i >= kCount ? "" : kNames[size_t(i)];
}
