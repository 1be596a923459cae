#pragma once

#include "core/app/route_navigator.h"
#include "ui/routers/route_observer.h"
#include "ui/routers/route_table.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class Page;
class QStackedWidget;

// The window's pages: a stack of full pages, plus side panels over it.
class Navigator : public QObject, public RouteNavigator {
    Q_OBJECT
public:
    Navigator(RouteTable routes, QStackedWidget *stack, QObject *parent = nullptr);
    // The window's navigator, as registered in the service locator; none in some tests.
    static Navigator *instance();

    // Opens the route's page and completes with its result when it closes.
    QCoro::Task<QVariant> push(QString route, QVariantMap args = {}) override;
    QSizeF windowSize() const override;
    QCoro::Task<QVariant> pushWith(QString route, QVariant args);
    // Shows a page object on top and returns at once, without its result; over an open side
    // panel it is a side panel itself.
    void pushPage(Page *page);
    // Shows a page object on top and completes with its result when it closes.
    QCoro::Task<QVariant> pushPageForResult(Page *page);
    // Opens the route's page on top, over an open side panel as a panel too, and completes
    // with its result.
    QCoro::Task<QVariant> pushOnTop(QString route, QVariant args = {});
    // Replaces every page with the route's page, or with a page object.
    void replaceAll(const QString &route, const QVariant &args = {});
    void replaceAllWith(Page *page);

    // Told of every page shown and closed from now on, in the order added; the navigator owns it.
    void addObserver(std::unique_ptr<RouteObserver> observer);

    Page *currentPage() const;
    // The page the tutor sees on top: the last open side panel's, else the stack's current.
    Page *topPage() const;
    QString currentRoute() const;
    int depth() const;
    bool hasOpenSidePanel() const;

Q_SIGNALS:
    void currentRouteChanged(const QString &route);

private:
    static QCoro::Task<QVariant> resultOf(Page *page);
    // The route's page after its redirects and middlewares, named by its route; nothing when
    // the route has no page. sidePanel tells where the route shows it.
    Page *build(const QString &route, const QVariant &args, bool *sidePanel);
    Page *open(const QString &route, const QVariant &args);
    // Where a built page goes: over an open side panel as a panel itself, else as the
    // route asks.
    void show(Page *page, bool sidePanel);
    void showInStack(Page *page, const QString &route);
    void showAsSidePanel(Page *page);
    // Tells the observers of the page now, and again when it closes.
    void observe(Page *page);

    RouteTable m_routes;
    QPointer<QStackedWidget> m_stack;
    std::vector<std::unique_ptr<RouteObserver>> m_observers;
};
