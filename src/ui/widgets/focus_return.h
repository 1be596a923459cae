#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The widget that opened an overlay, to hand the keyboard back to when it closes; left to Qt,
// the focus would move on along the chain instead. What opened it is the focused widget, or
// the one last clicked when a click came after the last key. Should that widget be gone or
// hidden by then, its nearest ancestor still shown takes the keyboard.
class FocusReturn {
public:
    explicit FocusReturn(const QWidget *overlay);

    // Notes what opened the overlay, or nothing when the keyboard is in the overlay.
    void remember();
    // Notes the focused widget only: for an overlay no click opens (the loading overlay, a
    // toast), where a field being typed in keeps the keyboard.
    void rememberFocus();
    void forget() { m_chain.clear(); }
    // Whether the keyboard is in the overlay now.
    bool overlayHasFocus() const;
    // Focuses what was noted, or its nearest ancestor still shown outside the overlay; false
    // when none is.
    bool giveBack() const;

    // Starts following clicks and the focus: a focused widget deleted hands the keyboard to
    // its nearest ancestor left, so that Escape still reaches the page or sheet it was in.
    static void watch();

private:
    const QWidget *m_overlay;
    QList<QPointer<QWidget>> m_chain;
};
