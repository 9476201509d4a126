#pragma once

#include <QFrame>

#include <functional>

// A plain panel whose click runs a handler: the preview binds its toolbar strip, separators and
// corner panels to the zoom box, so a click anywhere there applies a zoom typed in the box.
class TClickPanel : public QFrame {
    Q_OBJECT
public:
    explicit TClickPanel(QWidget* parent) : QFrame(parent) {}
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class QPainter;

// A box that others paint into: the full-screen page label.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent) : QWidget(parent) {}
    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};
