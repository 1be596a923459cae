#include "ui/routers/navigator.h"

#include "ui/routers/page.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>
#include <QStackedWidget>

Q_LOGGING_CATEGORY(lcRoutes, "kestrova.routes")

Navigator::Navigator(RouteTable routes, QStackedWidget *stack, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_stack(stack)
{
}

Page *Navigator::show(const QString &route, const QVariantMap &args)
{
    Page *page = m_routes.create(route, args);
    if (!page) {
        qCWarning(lcRoutes) << "no page for route" << route;
        return nullptr;
    }
    page->setProperty("routeName", route);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    connect(page, &Page::closed, this, [this, page] {
        m_stack->removeWidget(page);
        page->deleteLater();
        if (auto *top = currentPage())
            Q_EMIT currentRouteChanged(top->property("routeName").toString());
    });
    Q_EMIT currentRouteChanged(route);
    return page;
}

QCoro::Task<QVariant> Navigator::push(QString route, QVariantMap args)
{
    QPointer<Page> page = show(route, args);
    if (!page)
        co_return QVariant();
    const QVariant result = co_await qCoro(page.data(), &Page::closed);
    co_return result;
}

void Navigator::replaceAll(const QString &route, const QVariantMap &args)
{
    while (m_stack->count() > 0) {
        QWidget *old = m_stack->widget(0);
        m_stack->removeWidget(old);
        if (auto *oldPage = qobject_cast<Page *>(old))
            oldPage->close();
        old->deleteLater();
    }
    show(route, args);
}

Page *Navigator::currentPage() const
{
    return m_stack ? qobject_cast<Page *>(m_stack->currentWidget()) : nullptr;
}

int Navigator::depth() const
{
    return m_stack ? m_stack->count() : 0;
}
