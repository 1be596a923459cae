#pragma once

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/service/storage_service.h"
#include "fake_device_api.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/routers/navigator.h"
#include "ui/routers/page.h"
#include "ui/theme/app_theme.h"

#include <QStackedWidget>
#include <QVBoxLayout>

// Points the app at the service and signs in one of its sessions; the storage is the demo's.
inline auto recruitDemoSignIn(TestService &service, FakeDeviceApi &devices)
{
    RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
    qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
    auto storage = TestEnv::putFreshStorage();
    TestEnv::await(storage->setString(FramePrefs::userToken,
                                      devices.addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0)));
    return storage;
}

// Shows the window holding the app's navigator on an empty home page, for the demo's pages.
inline Navigator *recruitDemoNavigator(QWidget &window)
{
    auto *stack = new QStackedWidget(&window);
    RouteTable routes;
    routes.add(QStringLiteral("/home"), [](const QVariant &) { return new Page; });
    auto *navigator = new Navigator(routes, stack, &window);
    ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack);
    AppTheme::setLook(&window, Look::page);
    window.show();
    navigator->replaceAll(QStringLiteral("/home"));
    return navigator;
}
