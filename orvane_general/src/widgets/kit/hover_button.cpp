/*
 * Draws a button's tint only while it is hovered or pressed. paintEvent() reads that state as it
 * draws, so the enter and leave events have to ask for a repaint.
 */
#include "widgets/kit/hover_button.h"

#include <QPainter>

namespace orvane {

HoverButton::HoverButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void HoverButton::paintEvent(QPaintEvent*)
{
    if (!underMouse() && !isDown())
        return;
    QPainter painter(this);
    paintTint(painter);
}

void HoverButton::enterEvent(QEnterEvent* event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace orvane
