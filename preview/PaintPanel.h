#pragma once

#include <QRect>
#include <QWidget>

#include <cstdint>

class QPainter;
class QTimer;
class TStandardPreview;

// The page panel of the standard preview: it lays the pages out, paints them as white sheets
// with a shadow, keeps the scroll ranges and the current page, and handles the mouse (dragging
// the pages, middle-button autoscroll, the context menu).
class TPaintPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPaintPanel(TStandardPreview* preview);
    ~TPaintPanel() override;

    // Lays the pages out and sets the scroll ranges; unless LayoutOnly, also paints the pages
    // that meet the clip box on Canvas and makes the page at the top of the view current.
    void Paint();

    // The painter of a painting in progress (the panel's "device context"), else none; the
    // clip box is that painting's update rectangle in panel pixels.
    QPainter* Canvas() const { return FCanvas; }
    QRect ClipBox() const { return FClipBox; }
    // Lends the panel a canvas for work that must count as the panel's own (the text search).
    void SetCanvas(QPainter* canvas, const QRect& clipBox)
    {
        FCanvas = canvas;
        FClipBox = clipBox;
    }

    // Autoscroll and dragging.
    void AutoScrollTick();
    void SetDirection(uint8_t direction);
    // Shows one of the preview's cursors at once.
    void SetCursorNumber(int number);
    int CursorNumber() const { return FCursorNumber; }

    QTimer* AutoScrollTimer;
    int32_t VStep = 0;
    int32_t HStep = 0;
    int32_t AnchorY = 0;
    int32_t AnchorX = 0;
    bool AutoScrolling = false;
    uint8_t Direction = 0;
    bool LayoutOnly = false;
    bool Dragging = false;
    bool KeepPosition = false;
    int32_t LastX = 0;
    int32_t LastY = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The wheel scrolls the window's pages.
    void wheelEvent(QWheelEvent* event) override;

private:
    TStandardPreview* FPreview;
    QPainter* FCanvas = nullptr;
    QRect FClipBox;
    int FCursorNumber = 0;
};
