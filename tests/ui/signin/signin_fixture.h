#pragma once

// A shown window over the device-session fixture with the SMS side of the test service,
// the real overlay and dialogs, and a navigator whose first page stands in for home and
// whose sign-in route is the application's own.
#include "fake_sms_api.h"
#include "ui/app/placeholder_page.h"
#include "ui/routers/app_routes.h"
#include "ui_session_fixture.h"

#include <QTest>

struct SignInFixture : UiSessionFixture {
    std::unique_ptr<FakeSmsApi> sms = std::make_unique<FakeSmsApi>(*service, *api);

    explicit SignInFixture(bool dark = false) : UiSessionFixture(routes(), dark)
    {
        navigator->replaceAll(RouteGet::homePage);
    }

    static RouteTable routes()
    {
        RouteTable routes;
        routes.add(RouteGet::homePage, [](const QVariant &) { return new PlaceholderPage(QStringLiteral("首页")); });
        const RouteTable appRoutes = RouteGet::getPages();
        routes.add(RouteGet::newLoginPage, appRoutes.find(RouteGet::newLoginPage)->factory);
        return routes;
    }

    QString route() const { return navigator->currentRoute(); }
    template <class T = QWidget>
    T *onPage(const QString &name) const
    {
        QWidget *page = navigator->currentPage();
        return page ? page->findChild<T *>(name) : nullptr;
    }
};
