#pragma once

// The account pages over a shown window: the mine tab on the home page (it registers the
// controller the pages use), the application's own "/userInfoPage" and "/changeMobilePage",
// the account and SMS sides of the test service, and a signed-in session.
#include "core/app/frame_prefs.h"
#include "test_env.h"
#include "core/service/avatar_cache.h"
#include "fake_account_api.h"
#include "fake_practice_api.h"
#include "fake_sms_api.h"
#include "ui/dialog/media_picker.h"
#include "ui/mine/mine_logic.h"
#include "ui/mine/mine_profile_row.h"
#include "ui/mine/new_mine_page.h"
#include "ui/routers/app_routes.h"
#include "ui_session_fixture.h"

#include <QQueue>
#include <QVBoxLayout>

// Answers the picker with the queued paths (an empty one: cancelled).
class ScriptedMediaPicker : public MediaPicker {
public:
    QQueue<QString> paths;
    QList<Request> asked;

protected:
    QCoro::Task<std::optional<QString>> choose(Request request) override
    {
        asked.append(request);
        const QString path = paths.isEmpty() ? QString() : paths.dequeue();
        co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
};

struct AccountFixture : UiSessionFixture {
    std::unique_ptr<FakeSmsApi> sms = std::make_unique<FakeSmsApi>(*service, *api);
    std::unique_ptr<FakeAccountApi> account = std::make_unique<FakeAccountApi>(*service, *api);
    std::unique_ptr<FakePracticeApi> practice = std::make_unique<FakePracticeApi>(*service, *api);
    std::shared_ptr<ScriptedMediaPicker> picker = std::make_shared<ScriptedMediaPicker>();
    QPointer<NewMinePage> tab;

    explicit AccountFixture(bool dark = false) : UiSessionFixture(routes(), dark)
    {
        // Messages are read from the recording overlay rather than the window's toasts.
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
        qputenv("KESTROVA_API_BASE", service->baseUrl().toUtf8());
        account->setMobileCheck(sms->mobileChangeCheck());
        practice->data() = FakePracticeApi::demo();
        ServiceLocator::instance().put<MediaPicker>(picker);
        AvatarCache::instance().clearMemoryForTesting();
        setToken(api->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0));
        navigator->replaceAll(RouteGet::homePage);
        QPointer<Page> home = navigator->currentPage();
        tab = new NewMinePage(Clock::system());
        auto *layout = new QVBoxLayout(home);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tab);
    }
    ~AccountFixture()
    {
        delete tab;
        auto &locator = ServiceLocator::instance();
        locator.remove<MediaPicker>();
        locator.remove<MineLogic>();
        qunsetenv("KESTROVA_API_BASE");
    }

    static RouteTable routes()
    {
        RouteTable routes;
        routes.add(RouteGet::homePage, [](const QVariant &) { return new Page; });
        const RouteTable appRoutes = RouteGet::getPages();
        for (const QString &route : {QStringLiteral("/userInfoPage"), QStringLiteral("/changeMobilePage"),
                                     QStringLiteral("/setting")})
            routes.add(route, appRoutes.find(route)->factory);
        return routes;
    }

    MineLogic *logic() const { return tab->logic(); }
    // The signed-in tab, then the user information page over it.
    template <class PageType>
    PageType *openUserInfo()
    {
        if (!QTest::qWaitFor([this] { return tab->profileRow()->displayName() == QStringLiteral("林晓舟"); },
                             TestEnv::stateWaitMs))
            return nullptr;
        navigator->push(QStringLiteral("/userInfoPage"));
        return qobject_cast<PageType *>(navigator->currentPage());
    }
    QString route() const { return navigator->currentRoute(); }
};
