/*
 * Changes the focus policy of buttons at polish and turns a plain Enter on the focused one into a
 * click.
 */
#include "ui/app/keyboard_activation.h"

#include <QAbstractButton>
#include <QKeyEvent>

bool KeyboardActivation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        // A click leaves the keyboard where it was, so a ring only ever marks where Tab went.
        auto *button = qobject_cast<QAbstractButton *>(watched);
        // NoFocus and TabFocus lack this bit and stay as they are.
        if (button && (button->focusPolicy() & Qt::ClickFocus))
            button->setFocusPolicy(Qt::TabFocus);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // A held key clicks once. The keypad's Enter carries KeypadModifier, so that bit is masked
    // out, while Ctrl+Enter passes through.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat()
        || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled())
        return false;
    button->animateClick();
    return true;
}
