#pragma once

// A shown application window over the device-session fixture: the real overlay, dialogs
// and a navigator over the given routes (at first, a stand-in page for the sign-in route).
#include "core/app/clock.h"
#include "core/app/route_navigator.h"
#include "core/service/app_dialog_presenter.h"
#include "core/service/user_state_service.h"
#include "session_fixture.h"
#include "ui/app/main_window.h"
#include "ui/app/placeholder_page.h"
#include "ui/device/device_limit_dialog.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

struct UiSessionFixture : SessionFixture {
    MainWindow window;
    ToastOverlay *overlayWidget = nullptr;
    Navigator *navigator = nullptr;
    // Every toast shown, in order, whether it still shows or has gone.
    QStringList toasts;

    UiSessionFixture() : UiSessionFixture(signInStandIn()) {}
    explicit UiSessionFixture(const RouteTable &routes, bool dark = false)
    {
        AppTheme::apply(*qApp, dark);
        window.resize(1100, 720);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the window is not shown");
        overlayWidget = ToastOverlay::install(&window);
        QObject::connect(overlayWidget, &ToastOverlay::toastShown, overlayWidget,
                         [this](const QString &text) { toasts << text; });
        AppDialog::install();
        DeviceLimitDialog::install();
        navigator = new Navigator(routes, window.pageStack(), &window);
        auto &locator = ServiceLocator::instance();
        locator.put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        locator.put(std::make_shared<UserStateService>(*storage, Clock::system()));
    }
    ~UiSessionFixture()
    {
        auto &locator = ServiceLocator::instance();
        locator.remove<RouteNavigator>();
        locator.remove<UserStateService>();
        locator.remove<AppDialogPresenter>();
    }

    // The last toast shown, or nothing: on a busy machine a toast may go before a test looks.
    QString lastToast() const { return toasts.isEmpty() ? QString() : toasts.constLast(); }

    static RouteTable signInStandIn()
    {
        RouteTable routes;
        routes.add(QStringLiteral("/NewLoginPage"),
                   [](const QVariant &) { return new PlaceholderPage(QStringLiteral("登录")); });
        return routes;
    }

    ModalSheet *sheet() { return ModalSheet::current(&window); }
    template <class T = QPushButton>
    T *inSheet(const QString &name)
    {
        return sheet() ? sheet()->findChild<T *>(name) : nullptr;
    }
    QString labelInSheet(const QString &name)
    {
        auto *label = inSheet<QLabel>(name);
        return label ? label->text() : QString();
    }
};
