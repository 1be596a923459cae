#include "ui/login/await_page.h"

#include "core/app/service_locator.h"
#include "core/util/async_event.h"
#include "ui/routers/navigator.h"
#include "ui/routers/page.h"

QCoro::Task<QVariant> AwaitPage::push(Page *page)
{
    auto *navigator = dynamic_cast<Navigator *>(locate<RouteNavigator>());
    if (!navigator) {
        delete page;
        co_return QVariant();
    }
    // The page deletes itself once closed, so its result is kept apart from it.
    auto result = std::make_shared<AsyncResult<QVariant>>();
    QObject::connect(page, &Page::closed, page, [result](const QVariant &value) { result->set(value); });
    navigator->pushPage(page);
    co_return co_await result->wait();
}
