#pragma once

#include "ui/app/app_event_filter.h"

// A button, combo box, slider or scroll area shows its focus ring only where the keyboard put the focus:
// Tab, or a page or sheet that took the focus while the tutor was using the keys. After a
// click, the focus a new page or sheet gives its first button stays without a ring, and a
// click anywhere takes the ring off the focused control. Style sheets draw the ring for
// controls whose "focusVisible" property is true.
class FocusVisibility : public AppEventFilter<FocusVisibility> {
public:
    using AppEventFilter::AppEventFilter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_keyboard = false;
};
