/*
 * Sends clicks and the Space, Return and Enter keys through activate(), which emits the row's
 * number. It also tracks whether the keyboard drives the list, and hands that to the item drawing
 * through initViewItemOption().
 */
#include "ui/widgets/tap_list.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

TapList::TapList(QWidget *parent)
    : QListWidget(parent)
{
    connect(this, &QListWidget::itemClicked, this, &TapList::activate);
}

void TapList::activate(QListWidgetItem *item)
{
    // The keyboard path passes null when there is no current row.
    if (item && item->flags().testFlag(Qt::ItemIsEnabled))
        Q_EMIT rowActivated(row(item));
}

void TapList::initViewItemOption(QStyleOptionViewItem *option) const
{
    QListWidget::initViewItemOption(option);
    option->state.setFlag(QStyle::State_KeyboardFocusChange, focusVisible());
}

void TapList::keyPressEvent(QKeyEvent *event)
{
    setFocusVisible(true);
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the keypad carries KeypadModifier, so that one is let through. With Ctrl or
        // Shift, or on auto-repeat, the key goes to the base class instead.
        if (!(event->modifiers() & ~Qt::KeypadModifier) && !event->isAutoRepeat()) {
            activate(currentItem());
            // Taken even with no row, so the key never reaches the window behind.
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListWidget::keyPressEvent(event);
}

void TapList::mousePressEvent(QMouseEvent *event)
{
    setFocusVisible(false);
    QListWidget::mousePressEvent(event);
}

void TapList::focusInEvent(QFocusEvent *event)
{
    // Focus handed back or given when the list opens shows no ring until a key is pressed.
    m_focusVisible = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QListWidget::focusInEvent(event);
}

void TapList::setFocusVisible(bool visible)
{
    if (visible == m_focusVisible)
        return;
    m_focusVisible = visible;
    // Rows are painted on the viewport, so updating the list alone would not redraw them.
    viewport()->update();
}
#include "moc_tap_list.cpp"
