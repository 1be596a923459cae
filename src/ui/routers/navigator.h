#pragma once

#include "core/app/route_navigator.h"
#include "ui/routers/route_table.h"

#include <QObject>
#include <QPointer>

class QStackedWidget;
class Page;

// A stack of pages inside the main window.
class Navigator : public QObject, public RouteNavigator {
    Q_OBJECT
public:
    Navigator(RouteTable routes, QStackedWidget *stack, QObject *parent = nullptr);

    // Shows the route's page on top and completes with its result when it closes.
    QCoro::Task<QVariant> push(QString route, QVariantMap args = {}) override;
    // Replaces every page with the route's page.
    void replaceAll(const QString &route, const QVariantMap &args = {});

    Page *currentPage() const;
    int depth() const;

Q_SIGNALS:
    void currentRouteChanged(const QString &route);

private:
    Page *show(const QString &route, const QVariantMap &args);

    RouteTable m_routes;
    QPointer<QStackedWidget> m_stack;
};
