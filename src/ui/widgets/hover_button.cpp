/*
 * Queues a repaint with update() as the pointer crosses the edge; the drawing itself is left to
 * subclasses.
 */
#include "ui/widgets/hover_button.h"

#include <QEnterEvent>

HoverButton::HoverButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void HoverButton::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}
