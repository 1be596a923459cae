#pragma once

#include <QString>
#include <optional>

class Page;

// A step a route's opening passes through: it may send the caller to another route, and sees
// the page before it is shown. The defaults change nothing.
class RouteMiddleware {
public:
    virtual ~RouteMiddleware() = default;
    virtual std::optional<QString> redirect(const QString &route) const
    {
        Q_UNUSED(route);
        return std::nullopt;
    }
    virtual Page *onPageCalled(Page *page) const { return page; }
};
