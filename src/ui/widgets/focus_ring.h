#pragma once

#include <QWidget>

// Whether a custom-drawn control draws its focus ring: it has the focus and the keyboard put
// it there ("focusVisible", kept by FocusVisibility in ui/app for every widget that takes
// the focus).
namespace FocusRing {
inline bool shown(const QWidget *widget)
{
    return widget->hasFocus() && widget->property("focusVisible").toBool();
}
} // namespace FocusRing
