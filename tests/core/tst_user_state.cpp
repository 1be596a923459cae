/*
 * Checks sign-in state, the new-user rule, the login result and default nicknames against
 * in-memory secure storage, a fresh preferences file and a fixed clock. Tests write preferences
 * through storage and then ask users, which reads the same storage, so a stored value shows up in
 * the next answer. Login goes through a navigator found in the global ServiceLocator, so that test
 * registers its own and takes it out afterwards. init() rebuilds storage and service before each
 * test and data row.
 */
#include "test_registry.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "memory_secure_store.h"
#include "test_env.h"

#include <QTest>

using TestEnv::await;

namespace {
// The LL suffix makes the arithmetic 64-bit: 30 days are 2,592,000,000 ms, which no longer fits a
// 32-bit int.
constexpr qint64 hour = 60LL * 60 * 1000;
constexpr qint64 userStateDay = 24 * hour;

// Stands in for page navigation: push() notes the route, ignores the arguments and finishes at
// once with the preset result, as if the page had closed with it.
class ScriptedNavigator : public RouteNavigator {
public:
    QVariant result;
    QStringList opened;
    QCoro::Task<QVariant> push(QString route, QVariantMap) override
    {
        opened << route;
        co_return result;
    }
};
} // namespace

class TestUserState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        storage = std::make_unique<StorageService>(std::make_unique<MemorySecureStore>(),
                                                   TestEnv::freshPreferencesFile());
        await(storage->init());
        // A fixed now makes the 30-day limit exact, with no drift between storing a date and
        // checking it.
        clock.set(1'800'000'000'000LL);
        users = std::make_unique<UserStateService>(*storage, clock);
    }

    void isLoginFollowsTheToken()
    {
        QVERIFY(!users->isLogin());
        await(storage->setString(FramePrefs::userToken, QStringLiteral("t")));
        QVERIFY(users->isLogin());
    }

    void isNewUser_data()
    {
        QTest::addColumn<bool>("signedIn");
        // Ages are in milliseconds before now. Exactly -1 means the date is not stored, while
        // other negative values, like the -2 days of "future", lie ahead of now.
        QTest::addColumn<qint64>("createAgo");
        QTest::addColumn<qint64>("firstOpenAgo");
        QTest::addColumn<bool>("expected");
        // One hour short of the limit still counts as new; the next row, at exactly 30 days, does
        // not.
        QTest::newRow("29d23h") << true << 29 * userStateDay + 23 * hour << qint64(-1) << true;
        QTest::newRow("exactly 30d") << true << 30 * userStateDay << qint64(-1) << false;
        QTest::newRow("future") << true << -2 * userStateDay << qint64(-1) << true;
        // A recent first opening does not help a signed-in user who has no createDate.
        QTest::newRow("signed in, no createDate")
            << true << qint64(-1) << 1 * userStateDay << false;
        // The creation date is one day old, yet the answer is false: signed out, only the
        // 40-day-old first opening counts.
        QTest::newRow("signed out uses firstOpenDate")
            << false << 1 * userStateDay << 40 * userStateDay << false;
        QTest::newRow("signed out, recent firstOpenDate")
            << false << 40 * userStateDay << 2 * userStateDay << true;
    }
    void isNewUser()
    {
        QFETCH(bool, signedIn);
        QFETCH(qint64, createAgo);
        QFETCH(qint64, firstOpenAgo);
        QFETCH(bool, expected);
        if (signedIn)
            await(storage->setString(FramePrefs::userToken, QStringLiteral("token")));
        if (createAgo != -1)
            await(storage->setInt(FramePrefs::createDate, clock.nowMs() - createAgo));
        if (firstOpenAgo != -1)
            await(storage->setInt(FramePrefs::firstOpenDate, clock.nowMs() - firstOpenAgo));
        QCOMPARE(users->isNewUser(), expected);
    }

    void loginCountsOnlyTheResultTrue_data()
    {
        QTest::addColumn<QVariant>("pageResult");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("null") << QVariant() << false;
        // QVariant would convert this text to true, so login() has to check for a real bool.
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << false;
    }
    void loginCountsOnlyTheResultTrue()
    {
        QFETCH(QVariant, pageResult);
        QFETCH(bool, expected);
        auto navigator = std::make_shared<ScriptedNavigator>();
        navigator->result = pageResult;
        ServiceLocator::instance().put<RouteNavigator>(navigator);
        int hooks = 0;
        users->setAfterLoginHook([&] { ++hooks; });
        QCOMPARE(await(users->login()), expected);
        QCOMPARE(navigator->opened, QStringList{QStringLiteral("/NewLoginPage")});
        // The hook runs once after a successful login and not at all otherwise.
        QCOMPARE(hooks, expected ? 1 : 0);
        ServiceLocator::instance().remove<RouteNavigator>();
    }

    void defaultNickname()
    {
        // The default name is the prefix followed by the last four digits of the phone number,
        // here 5678.
        QVERIFY(UserUtil::isDefaultNickname(QStringLiteral("用户5678"), QStringLiteral("13812345678")));
        // The name matches the whole number, but three digits are too few to supply four.
        QVERIFY(!UserUtil::isDefaultNickname(QStringLiteral("用户678"), QStringLiteral("678")));
        QVERIFY(!UserUtil::isDefaultNickname(QString(), QStringLiteral("13812345678")));
        QVERIFY(!UserUtil::isDefaultNickname(QStringLiteral("小明"), QStringLiteral("13812345678")));
    }

private:
    FixedClock clock;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<UserStateService> users;
};

KESTROVA_TEST_GUILESS_MAIN(TestUserState)
#include "tst_user_state.moc"
