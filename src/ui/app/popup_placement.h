#pragma once

#include "ui/app/app_event_filter.h"

// Menus open inside their window: Qt keeps a menu on the screen only, so one opened from a
// button at the window's edge hung past it.
class PopupPlacement : public AppEventFilter<PopupPlacement> {
public:
    using AppEventFilter::AppEventFilter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
