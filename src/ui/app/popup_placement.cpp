/*
 * Moves a menu at its Show event so that it lies inside its parent's window.
 */
#include "ui/app/popup_placement.h"

#include <QEvent>
#include <QMenu>

bool PopupPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto *menu = qobject_cast<QMenu *>(watched);
    QWidget *owner = menu && menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
    if (!owner || owner == menu || !owner->isVisible())
        return false;
    // Shown, not yet on the screen: moved now, it appears in its place.
    const QRect inside(owner->mapToGlobal(QPoint()), owner->size());
    QRect placed = menu->geometry();
    // A menu larger than the window cannot fit, so it stays where Qt put it.
    if (placed.width() > inside.width() || placed.height() > inside.height())
        return false;
    // In a window spanning 0 to 799, a 200 wide menu at 700 ends at 899 and moves to 600.
    placed.moveRight(qMin(placed.right(), inside.right()));
    placed.moveLeft(qMax(placed.left(), inside.left()));
    placed.moveBottom(qMin(placed.bottom(), inside.bottom()));
    placed.moveTop(qMax(placed.top(), inside.top()));
    if (placed.topLeft() != menu->geometry().topLeft())
        menu->move(placed.topLeft());
    return false;
}
