/*
 * Runs owner-set handlers for a left click released inside the panel and for each paint of the
 * box; with no handler set, neither does anything.
 */
#include "preview/ClickPanel.h"

#include <QMouseEvent>
#include <QPainter>

void TClickPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // A release after dragging off the panel is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    if (!OnPaint)
        return;
    QPainter painter(this);
    OnPaint(painter);
}
