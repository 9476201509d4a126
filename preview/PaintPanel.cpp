/*
 * The page panel paints the preview's pages as white sheets with a black outline and a shadow,
 * recomputes the scroll ranges and the current page, and scrolls by the mouse. paintEvent lends
 * Paint the widget's painter and update rectangle only while it runs, and
 * TStandardPreview::DrawPage compares its painter with Canvas() to tell the panel from any other
 * device. Dragging moves the scroll bars by the mouse's travel. A middle click sets an anchor, and
 * a 100 ms timer then steps the bars by the pointer's offset from it in one of eight directions.
 */
#include "preview/PaintPanel.h"

#include "platform/locale/Numbers.h"
#include "preview/PreviewCursors.h"
#include "preview/StandardPreview.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cstdlib>

namespace {
int Round(double value)
{
    return Numbers::RoundToInt32(value);
}

// The platform's Rectangle with a one-pixel black pen and a white brush: the outline covers
// left .. right - 1 and top .. bottom - 1.
void SheetRectangle(QPainter& painter, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    painter.fillRect(QRect(left, top, right - left, bottom - top), Qt::black);
    // A box no more than 2 pixels wide or tall stays all black; the one-pixel shadow strips are
    // drawn this way.
    if (right - left > 2 && bottom - top > 2)
        painter.fillRect(QRect(left + 1, top + 1, right - left - 2, bottom - top - 2), Qt::white);
}

// The cursor each autoscroll direction shows.
constexpr int kDirectionCursor[9] = {crMoveAll, crMoveN, crMoveS, crMoveE, crMoveW,
                                     crMoveNW,  crMoveNE, crMoveSE, crMoveSW};
} // namespace

TPaintPanel::TPaintPanel(TStandardPreview* preview)
    : QWidget(preview)
    , FPreview(preview)
{
    AutoScrollTimer = new QTimer(this);
    AutoScrollTimer->setInterval(100);
    connect(AutoScrollTimer, &QTimer::timeout, this, [this] { AutoScrollTick(); });
    // The panel's own colour, not its parent's: the platform erases the background with it.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(palette);
    setAutoFillBackground(true);
    setMouseTracking(true);
    SetCursorNumber(crHandFlat);
}

TPaintPanel::~TPaintPanel() = default;

void TPaintPanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    FCanvas = &painter;
    FClipBox = event->rect();
    // The guard clears the canvas even when painting throws, so Canvas() never keeps a painter
    // that has gone.
    struct TEnd {
        TPaintPanel& panel;
        ~TEnd() { panel.FCanvas = nullptr; }
    } end{*this};
    Paint();
}

void TPaintPanel::Paint()
{
    TStandardPreview& p = *FPreview;
    const int count = p.PageCount();
    const bool two = p.ZoomMode == 3;
    const bool drawing = !LayoutOnly && FCanvas;
    // y is the top of the current row in panel pixels. Rows start 10 pixels down, and each adds
    // its tallest page plus 12. For example, two pages 100 pixels tall in single mode with scroll
    // 0 have tops 10 and 122, and total ends at 234.
    int y = 10 - p.VScroll->value();
    int total = 10;
    int rowHeight = 0;
    int candidate = 1;
    for (int i = 0; i < count; ++i) {
        const TStandardPreview::TPageGeometry g = p.PageGeometry(i, p.Zoom);
        if (!LayoutOnly) {
            // This is the last page whose row top is at or above 10 pixels, so it is the page at
            // the top of the view. In two-page mode both pages of a row give the number of the
            // left one, because index 1 yields 1.
            if (y <= 10)
                candidate = two && i % 2 == 1 ? i : i + 1;
            // Only sheets whose vertical span meets the update rectangle are painted, though every
            // page still counts toward the layout.
            if (drawing && FClipBox.bottom() + 1 >= y && FClipBox.top() <= Round(g.H + y + 1)) {
                const int x = p.PageLeft(i, g.W) - p.HScroll->value();
                // r and b lie one past the outline's last column and row, so DrawPage gets the
                // sheet's box without them.
                const int r = Round(g.W + x + 1);
                const int b = Round(g.H + y + 1);
                // A white sheet with a black outline, and its shadow along the right side from
                // 3 pixels below the top and along the bottom from 3 pixels right of the left.
                SheetRectangle(*FCanvas, x, y, r, b);
                SheetRectangle(*FCanvas, r, y + 3, r + 1, b);
                SheetRectangle(*FCanvas, x + 3, b, r + 1, b + 1);
                p.DrawPage(FCanvas, i, QRect(x, y, r - 1 - x, b - 1 - y));
            }
        }
        rowHeight = std::max(rowHeight, Round(g.H));
        // In two-page mode a row closes after an odd index or after the last page, so rowHeight is
        // the taller of the pair.
        if (!two || i % 2 == 1 || i == count - 1) {
            y += rowHeight + 12;
            total += rowHeight + 12;
            rowHeight = 0;
        }
    }
    if (!LayoutOnly && candidate != p.CurrentPage) {
        p.CurrentPage = candidate;
        p.PaintPagePaint();
    }
    // The bars have no page size: the whole overflow is the range.
    const int vMax = total - height();
    p.VScroll->setMaximum(std::max(0, vMax));
    p.VScroll->setEnabled(vMax > 0);
    // The horizontal range is the widest page at the current zoom, less the panel width, plus a
    // 20-pixel margin when it overflows.
    const int d = Round(p.WidestPage * p.Zoom / 100) - width();
    p.HScroll->setMaximum(d > 0 ? d + 20 : 0);
    p.HScroll->setEnabled(d > 0);
}

// ---- Mouse ----

void TPaintPanel::SetCursorNumber(int number)
{
    FCursorNumber = number;
    setCursor(PreviewCursor(number));
}

void TPaintPanel::SetDirection(uint8_t direction)
{
    // An unchanged direction or one above 8 leaves the cursor as it is.
    if (direction == Direction || direction > 8)
        return;
    Direction = direction;
    SetCursorNumber(kDirectionCursor[direction]);
}

void TPaintPanel::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    switch (event->button()) {
    case Qt::LeftButton:
        AutoScrolling = false;
        Dragging = true;
        LastX = pos.x();
        LastY = pos.y();
        SetCursorNumber(crHandGrab);
        break;
    case Qt::MiddleButton:
        AutoScrolling = !AutoScrolling;
        AnchorX = pos.x();
        AnchorY = pos.y();
        SetCursorNumber(AutoScrolling ? crMoveAll : crHandFlat);
        break;
    case Qt::RightButton:
        AutoScrolling = false;
        SetCursorNumber(crHandFlat);
        break;
    default:
        return;
    }
    if (!AutoScrolling)
        AutoScrollTimer->stop();
    // A new anchor starts without a direction, so the first move sets its cursor.
    if (AutoScrolling)
        Direction = 0;
}

void TPaintPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    TStandardPreview& p = *FPreview;
    if (Dragging) {
        p.VScroll->setValue(p.VScroll->value() - (pos.y() - LastY));
        p.HScroll->setValue(p.HScroll->value() - (pos.x() - LastX));
        LastX = pos.x();
        LastY = pos.y();
    }
    if (AutoScrolling) {
        const int dx = AnchorX - pos.x();
        const int dy = AnchorY - pos.y();
        uint8_t direction = 0;
        // dx and dy run from the pointer to the anchor. A pointer 30 right of and 20 above the
        // anchor gives dx -30 and dy 20, which is direction 6 (north-east). Each tick then moves
        // the vertical bar by -20 and the horizontal bar by +30.
        if (dy == 0)
            direction = dx == 0 ? 0 : dx < 0 ? 3 : 4;
        else if (dy > 0)
            direction = dx == 0 ? 1 : dx < 0 ? 6 : 5;
        else
            direction = dx == 0 ? 2 : dx < 0 ? 7 : 8;
        SetDirection(direction);
        HStep = std::abs(dx);
        VStep = std::abs(dy);
        if (!AutoScrollTimer->isActive())
            AutoScrollTimer->start();
    } else {
        AutoScrollTimer->stop();
    }
}

void TPaintPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (Dragging) {
        Dragging = false;
        SetCursorNumber(crHandFlat);
    }
    FPreview->ZoomBtnClick();
    if (event->button() == Qt::RightButton)
        FPreview->PopupContextMenu(event->position().toPoint());
}

void TPaintPanel::wheelEvent(QWheelEvent* event)
{
    FPreview->wheelEvent(event);
}

void TPaintPanel::AutoScrollTick()
{
    QScrollBar* v = FPreview->VScroll;
    QScrollBar* h = FPreview->HScroll;
    // North, south, east, west, north-west, north-east, south-east, south-west.
    static constexpr int kV[9] = {0, -1, 1, 0, 0, -1, -1, 1, 1};
    static constexpr int kH[9] = {0, 0, 0, 1, -1, -1, 1, 1, -1};
    // Direction 0 means no movement. The steps are pixel distances, so a pointer farther from the
    // anchor scrolls faster.
    if (Direction == 0 || Direction > 8)
        return;
    if (kV[Direction] != 0)
        v->setValue(v->value() + kV[Direction] * VStep);
    if (kH[Direction] != 0)
        h->setValue(h->value() + kH[Direction] * HStep);
}
