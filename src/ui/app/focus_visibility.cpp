#include "ui/app/focus_visibility.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QScrollArea>
#include <QStyle>

namespace {
// Controls whose rings style sheets draw; custom-drawn ones read the property when they
// paint (FocusRing). Text fields keep their frame on any focus, since the frame shows where
// typing goes.
bool focusVisibilityStyled(QObject *object)
{
    return qobject_cast<QAbstractButton *>(object) || qobject_cast<QComboBox *>(object)
           || qobject_cast<QAbstractSlider *>(object) || qobject_cast<QScrollArea *>(object);
}

void focusVisibilitySet(QWidget *widget, bool visible)
{
    if (widget->property("focusVisible").toBool() == visible)
        return;
    widget->setProperty("focusVisible", visible);
    // Style-sheet rules read properties when a widget is polished.
    if (focusVisibilityStyled(widget)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
    widget->update();
}
} // namespace

bool FocusVisibility::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        m_keyboard = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_keyboard = false;
        // A click on the control that has the focus keeps it there: its ring goes all the same.
        if (QWidget *focused = QApplication::focusWidget())
            focusVisibilitySet(focused, false);
        break;
    case QEvent::FocusIn: {
        if (!watched->isWidgetType())
            break;
        // Qt moves the focus on with the Tab reason when the focused widget is disabled or
        // hidden (a button busy after a click): only a key last makes that a keyboard move.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        focusVisibilitySet(static_cast<QWidget *>(watched), m_keyboard && reason != Qt::MouseFocusReason);
        break;
    }
    default:
        break;
    }
    return false;
}
