#pragma once

#include "ui/routers/route_observer.h"

// Reports page starts and ends to the analytics calls.
class AppAnalysis : public RouteObserver {
public:
    void didPush(const QString &route) override;
    void didPop(const QString &route) override;
};
