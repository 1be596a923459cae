#pragma once

#include <QCoro/QCoroTask>
#include <QSizeF>
#include <QString>
#include <QVariant>

// What services need of navigation: open a named route and await the page's result.
class RouteNavigator {
public:
    virtual ~RouteNavigator() = default;
    virtual QCoro::Task<QVariant> push(QString route, QVariantMap args = {}) = 0;
    // The logical size of the window holding the pages; empty where there is no window.
    virtual QSizeF windowSize() const { return {}; }
};
