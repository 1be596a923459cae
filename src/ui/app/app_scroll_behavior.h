#pragma once

#include "ui/app/app_event_filter.h"

// Lets lists and scroll areas be dragged with the mouse as well as scrolled by the wheel.
// Text fields keep their mouse selection, so they are left out.
class AppScrollBehavior : public AppEventFilter<AppScrollBehavior> {
public:
    using AppEventFilter::AppEventFilter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
