#pragma once

#include "ui/app/app_event_filter.h"

// A focus ring shows only where the keyboard put the focus: Tab, or a page or sheet that took
// the focus while the tutor was using the keys. After a click, the focus a new page or sheet
// gives its first button stays without a ring, and a click takes the ring off the focused
// control. Every widget taking the focus gets a "focusVisible" property: style sheets match
// it for buttons, combo boxes, sliders and scroll areas, custom-drawn controls read it
// through FocusRing.
class FocusVisibility : public AppEventFilter<FocusVisibility> {
public:
    using AppEventFilter::AppEventFilter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_keyboard = false;
};
