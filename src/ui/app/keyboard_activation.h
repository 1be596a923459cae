#pragma once

#include "ui/app/app_event_filter.h"

// Enter and Return press the focused button, as Space does; outside a dialog Qt leaves them
// to the window. Only the focused control reacts. Buttons take the focus from Tab only, not
// from a click, so their focus ring shows only where the keyboard moved.
class KeyboardActivation : public AppEventFilter<KeyboardActivation> {
public:
    using AppEventFilter::AppEventFilter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
