#pragma once

#include "ui/app/app_event_filter.h"

// A button shows its focus ring only where the keyboard put the focus: Tab, or a page or sheet
// that took the focus while the tutor was using the keys. After a click, the focus a new page
// or sheet gives its first button stays without a ring. The theme draws the ring for buttons
// whose "focusVisible" property is true.
class FocusVisibility : public AppEventFilter<FocusVisibility> {
public:
    using AppEventFilter::AppEventFilter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_keyboard = false;
};
