#pragma once

// The student screens over the loopback service: a signed-in device, the one student store,
// a window of pages under a navigator, a recording overlay.
#include "core/app/frame_prefs.h"
#include "core/app/member_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/pending_replies.h"
#include "core/http/request_client.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "fake_device_api.h"
#include "fake_member_api.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/navigator.h"

#include <QStackedWidget>
#include <QTest>

struct MemberScreenFixture {
    std::unique_ptr<TestService> service = std::make_unique<TestService>();
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakeMemberApi> members;
    std::shared_ptr<StorageService> storage;
    std::shared_ptr<RecordingOverlay> overlay = std::make_shared<RecordingOverlay>();
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QString token;

    MemberScreenFixture()
    {
        if (!service->start())
            qFatal("the test service cannot listen");
        qputenv("KESTROVA_API_BASE", service->baseUrl().toUtf8());
        RequestClient::instance().setBaseAddressForTesting(service->baseUrl());
        devices = std::make_unique<FakeDeviceApi>(*service);
        members = std::make_unique<FakeMemberApi>(*service, *devices);
        storage = TestEnv::putFreshStorage();
        token = devices->addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0);
        TestEnv::await(storage->setString(FramePrefs::userToken, token));
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
        window = std::make_unique<QWidget>();
        window->resize(960, 640);
        auto *stack = new QStackedWidget(window.get());
        stack->resize(window->size());
        navigator = new Navigator(RouteGet::getPages(), stack, window.get());
        ServiceLocator::instance().put<RouteNavigator>(
            std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        window->show();
    }
    ~MemberScreenFixture()
    {
        overlay->waitUntilLoadingEnds();
        window.reset();
        // A read the closed screens left running (the tag library's) ends here, with this
        // test's storage: answered and taken up in the next test, it would store this practice's
        // tags over that one's. One the test holds on purpose ends with the service.
        (void)QTest::qWaitFor([this] { return !PendingReplies::anyRunning() || service->heldCount() > 0; },
                              TestEnv::stateWaitMs);
        ServiceLocator::instance().clear();
    }

    // A student with hours bought and used and tag ids; the index letter comes from the name.
    void add(const QString &id, const QString &name, double total, double process,
             const QStringList &tags = {}, const QString &tagIndex = {})
    {
        members->addStudent({id, name, 0xFF4CAF50, total, process, tags, {}, tagIndex});
    }
};
