#pragma once

// A shown window over the device-session fixture with the SMS side of the test service,
// the real overlay and dialogs, and a navigator whose first page stands in for home and
// whose sign-in route is the application's own.
#include "core/app/clock.h"
#include "core/app/route_navigator.h"
#include "core/service/app_dialog_presenter.h"
#include "core/service/user_state_service.h"
#include "fake_sms_api.h"
#include "session_fixture.h"
#include "ui/app/main_window.h"
#include "ui/app/placeholder_page.h"
#include "ui/device/device_limit_dialog.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

struct SignInFixture : SessionFixture {
    std::unique_ptr<FakeSmsApi> sms = std::make_unique<FakeSmsApi>(*service, *api);
    MainWindow window;
    ToastOverlay *overlayWidget = nullptr;
    Navigator *navigator = nullptr;

    explicit SignInFixture(bool dark = false)
    {
        AppTheme::apply(*qApp, dark);
        window.resize(1100, 720);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the window is not shown");
        overlayWidget = ToastOverlay::install(&window);
        AppDialog::install();
        DeviceLimitDialog::install();
        RouteTable routes;
        routes.add(RouteGet::homePage, [](const QVariant &) { return new PlaceholderPage(QStringLiteral("首页")); });
        const RouteTable appRoutes = RouteGet::getPages();
        routes.add(RouteGet::newLoginPage, appRoutes.find(RouteGet::newLoginPage)->factory);
        navigator = new Navigator(routes, window.pageStack(), &window);
        auto &locator = ServiceLocator::instance();
        locator.put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        locator.put(std::make_shared<UserStateService>(*storage, Clock::system()));
        navigator->replaceAll(RouteGet::homePage);
    }
    ~SignInFixture()
    {
        auto &locator = ServiceLocator::instance();
        locator.remove<RouteNavigator>();
        locator.remove<UserStateService>();
        locator.remove<AppDialogPresenter>();
    }

    QString route() const { return navigator->currentRoute(); }
    template <class T = QWidget>
    T *onPage(const QString &name) const
    {
        QWidget *page = navigator->currentPage();
        return page ? page->findChild<T *>(name) : nullptr;
    }
    ModalSheet *sheet() { return ModalSheet::current(&window); }
    template <class T = QPushButton>
    T *inSheet(const QString &name)
    {
        return sheet() ? sheet()->findChild<T *>(name) : nullptr;
    }
    QString toast() const { return overlayWidget->toastText(); }
};
