#pragma once

// The home window over the signed-in loopback service with the demo practice, for the demos
// of the lesson screens; "narrow" among the arguments makes it 960x640, else 1280x800.
#include "core/app/clock.h"
#include "core/service/user_state_service.h"
#include "fake_account_api.h"
#include "fake_practice_api.h"
#include "lesson_detail_fixture.h"
#include "ui/app/main_window.h"
#include "ui/home/home_page.h"
#include "ui/widgets/toast_overlay.h"

struct LessonDemoHome : LessonService {
    FakeAccountApi account{*service, *devices};
    FakePracticeApi practice{*service, *devices};
    MainWindow window;
    Navigator *navigator = nullptr;

    LessonDemoHome()
    {
        practice.data() = FakePracticeApi::demo();
        ServiceLocator::instance().put(std::make_shared<UserStateService>(*storage, Clock::system()));
    }
    ~LessonDemoHome() { ServiceLocator::instance().clear(); }

    void show(const QStringList &args)
    {
        navigator = new Navigator(RouteGet::getPages(), window.pageStack(), &window);
        ServiceLocator::instance().put<RouteNavigator>(
            std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        ToastOverlay::install(&window);
        navigator->replaceAllWith(new HomePage(Clock::system()));
        window.resize(args.contains(QStringLiteral("narrow")) ? QSize(960, 640) : QSize(1280, 800));
        window.show();
    }
};
