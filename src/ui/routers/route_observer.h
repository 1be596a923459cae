#pragma once

#include <QString>

// Told of every page the navigator shows and closes, by route name (empty for a page object
// pushed without one).
class RouteObserver {
public:
    virtual ~RouteObserver() = default;
    virtual void didPush(const QString &route) = 0;
    virtual void didPop(const QString &route) = 0;
};
