#include "ui/app/focus_visibility.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QStyle>

bool FocusVisibility::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        m_keyboard = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_keyboard = false;
        break;
    case QEvent::FocusIn: {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button)
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool visible = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                             || (m_keyboard && reason != Qt::MouseFocusReason);
        if (button->property("focusVisible").toBool() != visible) {
            button->setProperty("focusVisible", visible);
            // Style-sheet rules read properties when a widget is polished.
            button->style()->unpolish(button);
            button->style()->polish(button);
        }
        break;
    }
    default:
        break;
    }
    return false;
}
