// Deleting the account over the loopback service: the request's form, every answer the
// service may give, and the sign-out that follows a deletion.
#include "test_registry.h"
#include "core/app/mine_prefs.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/service/account_deletion_service.h"
#include "fake_account_api.h"
#include "session_fixture.h"

#include <QTest>

namespace {
using DeletionOutcome = AccountDeletionService::Outcome;

// A signed-in user on the loopback service, with the stored details a deletion has to clear and
// listeners that note the events it sends. Each test makes its own, so no scripted reply or stored
// value passes to the next.
struct DeletionFixture : SessionFixture {
    // Built from the base's service and api, which exist before this member and outlive it.
    std::unique_ptr<FakeAccountApi> account = std::make_unique<FakeAccountApi>(*service, *api);
    QStringList events;
    // The ids are kept because the destructor needs them to take the listeners off again.
    EventBus::ListenerId cancelId;
    EventBus::ListenerId logoutId;

    DeletionFixture()
    {
        // Points the client at the loopback service; this has to be set before cancel() is called.
        qputenv("KESTROVA_API_BASE", service->baseUrl().toUtf8());
        // The token comes from a session the fake api knows, so the service can tell which account
        // is asking.
        setToken(api->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0));
        // This id has to match the session's account: theServiceRefusesAnotherAccount() stores
        // 20002 instead and is refused.
        TestEnv::await(storage->setString(FramePrefs::userId, QStringLiteral("10001")));
        TestEnv::await(storage->setString(FramePrefs::userName, QStringLiteral("林晓舟")));
        TestEnv::await(storage->setString(MinePrefs::mobile, QStringLiteral("13812345678")));
        // Not 0, so that reading 0 after the deletion shows the value was cleared.
        TestEnv::await(storage->setInt(FramePrefs::createDate, 1700000000000));
        TestEnv::await(storage->setString(MinePrefs::userAvatar, QStringLiteral("https://a/b.png")));
        // Both listeners write to one list, which keeps the order of the events. They capture
        // this, so they must be gone before the fixture is.
        cancelId = EventBus::bus().on(Events::onCancel, [this](const QVariant &) { events << Events::onCancel; });
        logoutId = EventBus::bus().on(Events::onLogout, [this](const QVariant &) { events << Events::onLogout; });
    }
    // Undoes what outlasts the fixture: listeners, limits and environment. A failed QCOMPARE
    // returns from the test early, and the destructor still runs then.
    ~DeletionFixture()
    {
        EventBus::bus().off(Events::onCancel, cancelId);
        EventBus::bus().off(Events::onLogout, logoutId);
        AccountDeletionService::setLimitsForTesting(AccountDeletionService::defaultLimits);
        qunsetenv("KESTROVA_API_BASE");
    }

    AccountDeletionService::Result cancel() { return TestEnv::await(AccountDeletionService::cancelAccount()); }
    bool signedIn() const { return !token().isEmpty(); }
};
} // namespace

class TestAccountDeletion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deletesTheAccountAndSignsOutHere()
    {
        DeletionFixture f;
        // Taken before the deletion, which clears the stored token; the header sent is compared
        // with it below.
        const QString token = f.token();
        const AccountDeletionService::Result result = f.cancel();
        // Outcomes are compared as int, here and below, so a mismatch prints as numbers.
        QCOMPARE(int(result.outcome), int(DeletionOutcome::deleted));
        QCOMPARE(result.message, QStringLiteral("注销成功"));

        const TestService::Request sent = f.service->requestsTo(QStringLiteral("cancel")).constLast();
        QCOMPARE(sent.method, QStringLiteral("POST"));
        QCOMPARE(sent.header(QStringLiteral("token")), token);
        QCOMPARE(sent.header(QStringLiteral("content-type")), QStringLiteral("application/json; charset=utf-8"));
        // None of these shared headers may go out with the deletion request.
        for (const QString &shared : {QStringLiteral("appVersionCode"), QStringLiteral("os"), QStringLiteral("deviceId"),
                                      QStringLiteral("deviceType"), QStringLiteral("X-Session-Migration-Capable")})
            QVERIFY2(!sent.hasHeader(shared), qPrintable(shared));
        // The whole body is compared, so an extra field would fail as well; the id goes as text,
        // not as a number. The outer parentheses keep the macro from splitting the braces at their
        // commas.
        QCOMPARE(sent.json().toObject(), (QJsonObject{{QStringLiteral("userId"), QStringLiteral("10001")}}));

        QVERIFY(f.account->data().deleted);
        // The cancel event comes before the logout event, each exactly once.
        QCOMPARE(f.events, (QStringList{Events::onCancel, Events::onLogout}));
        QVERIFY(!f.signedIn());
        for (const QString &key : {FramePrefs::userId, FramePrefs::userName, MinePrefs::mobile, MinePrefs::userAvatar})
            QVERIFY2(f.storage->getString(key).isEmpty(), qPrintable(key));
        QCOMPARE(f.storage->getInt(FramePrefs::createDate), 0);
    }

    // Without a stored id the request still goes out, with userId present and null. An absent key
    // would read as undefined, for which isNull() is false.
    void sendsNullWithoutAStoredUserId()
    {
        DeletionFixture f;
        TestEnv::await(f.storage->remove(FramePrefs::userId));
        QCOMPARE(int(f.cancel().outcome), int(DeletionOutcome::deleted));
        const QJsonObject body = f.service->lastBody(QStringLiteral("cancel"));
        QVERIFY(body.contains(QStringLiteral("userId")));
        QVERIFY(body.value(QStringLiteral("userId")).isNull());
    }

    void theServiceRefusesAnotherAccount()
    {
        DeletionFixture f;
        // The token still belongs to the first account, so the id and the session no longer agree.
        TestEnv::await(f.storage->setString(FramePrefs::userId, QStringLiteral("20002")));
        const AccountDeletionService::Result result = f.cancel();
        QCOMPARE(int(result.outcome), int(DeletionOutcome::refused));
        QCOMPARE(result.message, QStringLiteral("只能注销当前登录的账号"));
        QVERIFY(!f.account->data().deleted);
        QVERIFY(f.signedIn());
        QVERIFY(f.events.isEmpty());
    }

    // Two kinds of answer: a readable one whose code is not accepted is refused and shows the
    // service's msg, and one that cannot be relied on is failed and shows the network text.
    // Neither may sign the user out.
    void answersThatKeepTheAccount_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        const QString network = QStringLiteral("网络异常，请稍后重试");
        // The text "0" does not count as the success code 0.
        QTest::newRow("code as text") << TestService::raw(200, R"({"code":"0","msg":"账号有未完成订单"})", "application/json")
                                      << int(DeletionOutcome::refused) << QStringLiteral("账号有未完成订单");
        // Without a msg the refusal falls back to a text of the app's own.
        QTest::newRow("text code, no msg") << TestService::raw(200, R"({"code":"0"})", "application/json")
                                           << int(DeletionOutcome::refused) << QStringLiteral("注销失败，请稍后重试");
        QTest::newRow("other code") << TestService::failure(3001, QStringLiteral("请先解绑微信"))
                                    << int(DeletionOutcome::refused) << QStringLiteral("请先解绑微信");
        // The code alone would make this a refusal; a msg of the wrong type turns the whole answer
        // into a failure.
        QTest::newRow("msg not text") << TestService::raw(200, R"({"code":1,"msg":7})", "application/json")
                                      << int(DeletionOutcome::failed) << network;
        // Code 0 in the body is not enough: with status 201 or 500 the account is not taken as
        // deleted.
        QTest::newRow("201") << TestService::raw(201, R"({"code":0})", "application/json") << int(DeletionOutcome::failed) << network;
        QTest::newRow("500") << TestService::raw(500, R"({"code":0})", "application/json") << int(DeletionOutcome::failed) << network;
        QTest::newRow("not JSON") << TestService::raw(200, "<html>ok</html>") << int(DeletionOutcome::failed) << network;
        // The envelope is an ordinary success, so the failure comes from the cut connection alone.
        TestService::Reply cut = TestService::envelope(QJsonValue::Null);
        cut.delivery = TestService::Reply::Delivery::cutMidBody;
        QTest::newRow("connection closed") << cut << int(DeletionOutcome::failed) << network;
    }
    void answersThatKeepTheAccount()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        DeletionFixture f;
        // The reply has to be scripted before cancel() sends the request.
        f.service->script(QStringLiteral("cancel"), reply);
        const AccountDeletionService::Result result = f.cancel();
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.message, message);
        QVERIFY(f.signedIn());
        QCOMPARE(f.storage->getString(FramePrefs::userId), QStringLiteral("10001"));
        QVERIFY(f.events.isEmpty());
    }

    void aRedirectElsewhereIsNotFollowed()
    {
        DeletionFixture f;
        TestService elsewhere;
        QVERIFY(elsewhere.start());
        // Would answer with success if it were asked, so following the redirect would show in the
        // outcome as well as in the count.
        elsewhere.on(QStringLiteral("cancel"), [](const TestService::Request &) { return TestService::envelope(true); });
        // Another port is another origin.
        TestService::Reply moved = TestService::raw(307, "");
        // A 307 keeps the method and body, so a client that followed it would post the user id to
        // the other service.
        moved.location = (elsewhere.baseUrl() + QStringLiteral("cancel")).toUtf8();
        f.service->script(QStringLiteral("cancel"), moved);
        QCOMPARE(int(f.cancel().outcome), int(DeletionOutcome::failed));
        QCOMPARE(elsewhere.countOf(QStringLiteral("cancel")), 0);
        QVERIFY(f.signedIn());
    }

    void aHangEndsAsANetworkFailure()
    {
        DeletionFixture f;
        // Short limits let the held request run out quickly; the fixture's destructor puts the
        // defaults back.
        AccountDeletionService::setLimitsForTesting({300, 300, 300, true});
        TestService::Reply held = TestService::envelope(QJsonValue::Null);
        held.hold = true;
        f.service->script(QStringLiteral("cancel"), held);
        const AccountDeletionService::Result result = f.cancel();
        QCOMPARE(int(result.outcome), int(DeletionOutcome::failed));
        QCOMPARE(result.message, QStringLiteral("网络异常，请稍后重试"));
        // Let go only after the client has given up, so the reply cannot end the wait early.
        f.service->releaseHeld();
    }

    // The service accepts the deletion, but the storage is gone by the time the sign-out needs it.
    // The order matters: start the request, wait until it is held, remove the storage, then
    // release the reply.
    void aTokenThatCannotBeClearedIsReportedAsSuch()
    {
        DeletionFixture f;
        TestService::Reply held = TestService::envelope(QJsonValue::Null);
        held.hold = true;
        f.service->script(QStringLiteral("cancel"), held);
        auto storage = f.storage;
        // The task starts running at the call; it is not awaited yet, so the test can step in
        // while the reply is held.
        QCoro::Task<AccountDeletionService::Result> running = AccountDeletionService::cancelAccount();
        QTRY_COMPARE(f.service->heldCount(), 1);
        // Removed any earlier, the storage would already be missing while the request is being
        // made.
        ServiceLocator::instance().remove<StorageService>();
        f.service->releaseHeld();
        const AccountDeletionService::Result result = TestEnv::await(std::move(running));
        // Put back before the comparisons: a failing one returns at once and would leave the later
        // tests without storage.
        ServiceLocator::instance().put<StorageService>(storage);
        QCOMPARE(int(result.outcome), int(DeletionOutcome::localClearFailed));
        QCOMPARE(result.message, QStringLiteral("本地登录状态清理失败，请重试"));
        // A sign-out that did not finish is not announced, though the service answered with
        // success.
        QVERIFY(f.events.isEmpty());
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestAccountDeletion)
#include "tst_account_deletion.moc"
