/*
 * Opens pages by route or as objects, shows them and hands back their results. A route goes
 * through build(), which applies redirects and middlewares, then show(), which picks the stack or
 * a side panel; observers are told from there. Page::closed drives the way back: it takes a stack
 * page out, returns the focus and completes the coroutine waiting in resultOf(). The page's
 * routeName property ties these steps together, as the current route and the observers' reports
 * are read from it.
 */
#include "ui/routers/navigator.h"

#include "core/app/service_locator.h"
#include "core/util/async_event.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/opening_click_guard.h"
#include "ui/routers/page.h"
#include "ui/widgets/focus_return.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcRoutes, "kestrova.routes")

Navigator::Navigator(RouteTable routes, QStackedWidget *stack, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_stack(stack)
{
    // The guard installs its filter on qApp, so the application object must exist before a
    // navigator does.
    OpeningClickGuard::watch();
    FocusReturn::watch();
}

Navigator *Navigator::instance()
{
    // A cast across to this class: null when no navigator is registered or when the registered one
    // is another RouteNavigator, so callers check it.
    return dynamic_cast<Navigator *>(locate<RouteNavigator>());
}

// The first middleware naming a different route starts the build over with that route and the same
// arguments, so the page takes the name and placement of the route it ends on. A redirect to the
// route itself is ignored, as it would recurse without end. sidePanel is written only on success.
Page *Navigator::build(const QString &route, const QVariant &args, bool *sidePanel)
{
    const RouteTable::Entry *entry = m_routes.find(route);
    if (entry) {
        for (const auto &middleware : entry->middlewares) {
            if (const std::optional<QString> other = middleware->redirect(route); other && *other != route)
                return build(*other, args, sidePanel);
        }
    }
    Page *page = entry ? entry->factory(args) : nullptr;
    if (page) {
        // A middleware gets the page the one before it returned and may put another in its place,
        // so the name is set only after the last.
        for (const auto &middleware : entry->middlewares)
            page = middleware->onPageCalled(page);
    }
    if (!page) {
        qCWarning(lcRoutes) << "no page for route" << route;
        return nullptr;
    }
    page->setProperty("routeName", route);
    *sidePanel = entry->sidePanel;
    return page;
}

Page *Navigator::open(const QString &route, const QVariant &args)
{
    bool sidePanel = false;
    Page *page = build(route, args, &sidePanel);
    if (page)
        show(page, sidePanel);
    return page;
}

// The click guard is told first, while the release that opened the page is still being handled; it
// arms only then.
void Navigator::show(Page *page, bool sidePanel)
{
    OpeningClickGuard::pageOpened();
    // A page opened from a side panel or while a sheet is open (the sign-in an ended session
    // offers) would show under it: it goes over it as a panel.
    if (sidePanel || hasOpenSidePanel() || ModalSheet::current(m_stack->window()))
        showAsSidePanel(page);
    else
        showInStack(page, page->property("routeName").toString());
}

void Navigator::addObserver(std::unique_ptr<RouteObserver> observer)
{
    if (observer)
        m_observers.push_back(std::move(observer));
}

void Navigator::observe(Page *page)
{
    if (m_observers.empty())
        return;
    // Read once and kept for the closing report, so both name the same route even if the property
    // changes meanwhile.
    const QString route = page->property("routeName").toString();
    for (const auto &observer : m_observers)
        observer->didPush(route);
    connect(page, &Page::closed, this, [this, route] {
        for (const auto &observer : m_observers)
            observer->didPop(route);
    });
}

void Navigator::showAsSidePanel(Page *page)
{
    // Not leaked: the window owns the panel, and the panel deletes itself after sliding out. The
    // stack is untouched, so currentRoute() still names the page underneath.
    new DesktopSidePanel(page, m_stack->window());
    observe(page);
}

void Navigator::showInStack(Page *page, const QString &route)
{
    if (!route.isEmpty())
        page->setProperty("routeName", route);
    // Laid out at its final size before its first frame, not one event later.
    page->setGeometry(m_stack->contentsRect());
    m_stack->addWidget(page);
    // Left to Qt, closing the page would hand the keyboard to the window's first control.
    auto opener = std::make_shared<FocusReturn>(page);
    // Taken before the switch below, which can move the focus away from the opener.
    opener->remember();
    m_stack->setCurrentWidget(page);
    // The bottom page has nothing under it to go back to, so Escape does not close it.
    if (m_stack->count() > 1) {
        page->setClosesOnEscape(true);
        // The keyboard follows the page, so its Escape reaches it; a form starts on its field.
        QWidget *focus = QApplication::focusWidget();
        // A field the page has already focused keeps the keyboard unless the page names a focus
        // proxy, as guardTypedInput() does; then the proxy gets it.
        if (!focus || !page->isAncestorOf(focus) || page->focusProxy())
            page->setFocus(Qt::OtherFocusReason);
    }
    observe(page);
    connect(page, &Page::closed, this, [this, page, opener] {
        if (page->isBeingDestroyed())
            return;
        // Asked before the page leaves the stack, since removing it can move the focus. No focus
        // at all counts too, or the keyboard would stay nowhere.
        const bool hadFocus = opener->overlayHasFocus() || !QApplication::focusWidget();
        m_stack->removeWidget(page);
        if (hadFocus)
            opener->giveBack();
        // Deleted later because the page is still emitting closed here.
        page->deleteLater();
        Q_EMIT currentRouteChanged(currentRoute());
    });
    Q_EMIT currentRouteChanged(currentRoute());
}

QCoro::Task<QVariant> Navigator::push(QString route, QVariantMap args)
{
    // Temporaries inside a co_await expression are miscompiled by g++ 12: name them first.
    QVariant arguments(args);
    co_return co_await pushWith(std::move(route), std::move(arguments));
}

// The parameters are taken by value, so the coroutine keeps its own copies while it waits. A route
// without a page completes at once with an invalid QVariant.
QCoro::Task<QVariant> Navigator::pushWith(QString route, QVariant args)
{
    Page *page = open(route, args);
    if (!page)
        co_return QVariant();
    co_return co_await resultOf(page);
}

QCoro::Task<QVariant> Navigator::pushPageForResult(Page *page)
{
    pushPage(page);
    co_return co_await resultOf(page);
}

QCoro::Task<QVariant> Navigator::pushOnTop(QString route, QVariant args)
{
    bool sidePanel = false;
    Page *page = build(route, args, &sidePanel);
    if (!page)
        co_return QVariant();
    // The route's own panel wish is dropped: the page becomes a panel only if a panel or sheet is
    // open.
    co_return co_await pushPageForResult(page);
}

QCoro::Task<QVariant> Navigator::resultOf(Page *page)
{
    // The page deletes itself once closed, so its result is kept apart from it.
    auto result = std::make_shared<AsyncResult<QVariant>>();
    // The page itself is the context, so replaceAllWith(), which cuts the navigator's connections,
    // still lets this one deliver. A page destroyed unclosed closes in its destructor, which
    // completes the wait with an invalid QVariant.
    connect(page, &Page::closed, page, [result](const QVariant &value) { result->set(value); });
    co_return co_await result->wait();
}

void Navigator::pushPage(Page *page)
{
    show(page, false);
}

bool Navigator::hasOpenSidePanel() const
{
    if (!m_stack)
        return false;
    const auto panels = m_stack->window()->findChildren<DesktopSidePanel *>(QString(), Qt::FindDirectChildrenOnly);
    // A panel sliding out is still a child of the window, but its page is closed, so it no longer
    // counts.
    return std::any_of(panels.cbegin(), panels.cend(), [](const DesktopSidePanel *panel) {
        return panel->page() && !panel->page()->isClosed();
    });
}

Page *Navigator::topPage() const
{
    if (!m_stack)
        return nullptr;
    // Panels are the window's children in the order they opened.
    const auto panels = m_stack->window()->findChildren<DesktopSidePanel *>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = panels.crbegin(); it != panels.crend(); ++it) {
        if ((*it)->page() && !(*it)->page()->isClosed())
            return (*it)->page();
    }
    return currentPage();
}

void Navigator::replaceAll(const QString &route, const QVariant &args)
{
    const RouteTable::Entry *entry = m_routes.find(route);
    // When no page is built, the pages already open stay as they are.
    if (Page *page = entry ? entry->factory(args) : nullptr) {
        page->setProperty("routeName", route);
        replaceAllWith(page);
    }
}

void Navigator::replaceAllWith(Page *page)
{
    while (m_stack->count() > 0) {
        QWidget *old = m_stack->widget(0);
        m_stack->removeWidget(old);
        // Disconnected before closing, or the closed handler of showInStack would run for these
        // pages, moving the focus and announcing routes that are about to go too.
        old->disconnect(this);
        if (auto *oldPage = qobject_cast<Page *>(old))
            oldPage->close();
        old->deleteLater();
    }
    showInStack(page, page->property("routeName").toString());
}

QSizeF Navigator::windowSize() const
{
    // Without a stack the size is invalid, which is not the same as zero.
    return m_stack ? QSizeF(m_stack->window()->size()) : QSizeF();
}

Page *Navigator::currentPage() const
{
    return m_stack ? qobject_cast<Page *>(m_stack->currentWidget()) : nullptr;
}

QString Navigator::currentRoute() const
{
    const Page *page = currentPage();
    return page ? page->property("routeName").toString() : QString();
}

int Navigator::depth() const
{
    // Counts stack pages only: one page with two panels over it gives 1.
    return m_stack ? m_stack->count() : 0;
}
#include "moc_navigator.cpp"
