#pragma once

#include <QPointer>
#include <QWidget>

// The widget that had the keyboard when an overlay opened, to hand the keyboard back to when
// it closes; left to Qt, the focus would move on along the chain instead.
class FocusReturn {
public:
    explicit FocusReturn(const QWidget *overlay)
        : m_overlay(overlay)
    {
    }

    // Notes the focused widget, or none when the keyboard is in the overlay.
    void remember();
    void forget() { m_widget = nullptr; }
    // Whether the keyboard is in the overlay now.
    bool overlayHasFocus() const;
    // Focuses the noted widget if it still shows outside the overlay; false when it does not.
    bool giveBack() const;

private:
    const QWidget *m_overlay;
    QPointer<QWidget> m_widget;
};
