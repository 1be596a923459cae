// Moving a legacy token to a device session, single flight, and the resend of requests
// answered 4203, against the loopback service.
#include "test_registry.h"
#include "core/service/device_session_ready_service.h"
#include "core/service/legacy_migration_authentication_exception.h"
#include "session_fixture.h"

#include <QTest>

namespace {
const QString legacy = QStringLiteral("legacy-token");
const QString sessionsPath = QStringLiteral("device/sessions");
const QString migratePath = QStringLiteral("device/migrateLegacy");

LegacySessionMigrationService &migration()
{
    return LegacySessionMigrationService::instance();
}

QCoro::Task<std::optional<QJsonObject>> listSessions()
{
    return RequestClient::instance().get<QJsonObject>(sessionsPath);
}

// Lists the token header of each request to the path, which shows both how often a request was
// sent and under which token.
QStringList tokensSentTo(const TestService &service, const QString &path)
{
    QStringList tokens;
    for (const auto &request : service.requestsTo(path))
        tokens << request.header(QStringLiteral("token"));
    return tokens;
}
} // namespace

// Each test starts with a legacy token that both the store and the fake account know. To fix the
// order of events, tests hold a reply, wait until heldCount shows that the request has arrived,
// change something meanwhile and then release it. The number of requests to device/migrateLegacy
// shows whether callers shared one migration.
class TestLegacySessionMigration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The fixture comes first, because the next two lines use its account and its store.
        f = std::make_unique<SessionFixture>();
        f->api->addLegacyToken(legacy);
        f->setToken(legacy);
    }
    void cleanup() { f.reset(); }

    void noTokenNeedsNoServer()
    {
        // Token and identifier are both gone, yet the result is noToken and not an error. The
        // token is therefore checked first; noDeviceIdentifier below shows the failure when a
        // token is there.
        f->setToken({});
        DeviceUtil::resetForTesting();
        const LegacyMigrationResult result = TestEnv::await(migration().migrateLegacy());
        QCOMPARE(toString(result.status), QStringLiteral("LegacyMigrationStatus.noToken"));
        QVERIFY(f->service->requests().isEmpty());
    }

    void migratesToADeviceSession()
    {
        QVERIFY(migration().hasCurrentToken());
        // A token in the store is not enough to be ready; the legacy one has no device session
        // behind it yet.
        QVERIFY(!migration().isCurrentSessionReady());
        const LegacyMigrationResult result = TestEnv::await(migration().migrateLegacy());

        QCOMPARE(toString(result.status), QStringLiteral("LegacyMigrationStatus.migrated"));
        // The result names both tokens, so a caller can tell which one was replaced by which.
        QCOMPARE(result.oldToken, legacy);
        QCOMPARE(f->token(), result.newToken);
        QVERIFY(migration().isCurrentSessionReady());
        const auto request = f->service->requestsTo(migratePath).value(0);
        // The request that replaces the legacy token is itself sent under it.
        QCOMPARE(request.header(QStringLiteral("token")), legacy);
        QCOMPARE(request.json()[QStringLiteral("deviceId")].toString(), DeviceUtil::deviceId());
        QCOMPARE(request.json()[QStringLiteral("os")].toString(), QStringLiteral("windows"));
        QVERIFY(f->api->sessionOf(result.newToken));
    }

    void concurrentCallersShareOneMigration()
    {
        // Set before the first call; otherwise the migration could end before the second caller
        // joins, and the test would no longer show sharing.
        f->api->holdNextReply(migratePath);
        // A QCoro task starts running when it is created, so both calls are under way before
        // either is awaited.
        auto first = migration().migrateLegacy();
        auto second = migration().migrateLegacy();
        QTRY_COMPARE(f->service->heldCount(), 1);
        f->service->releaseHeld();
        const LegacyMigrationResult a = TestEnv::await(std::move(first));
        const LegacyMigrationResult b = TestEnv::await(std::move(second));
        // One request and equal tokens show that the second caller waited for the first one's
        // result. A migration of its own would have sent the legacy token twice.
        QCOMPARE(f->service->countOf(migratePath), 1);
        QCOMPARE(a.newToken, b.newToken);
        QCOMPARE(f->token(), a.newToken);
    }

    void requestsAnswered4203AreResentOnceWithTheNewToken()
    {
        // The fixture clears the replay hook, so tests that expect a request to be resent install
        // the fallback themselves.
        migration().installGlobalFallback();
        f->api->holdNextReply(migratePath);
        auto first = listSessions();
        auto second = listSessions();
        QTRY_COMPARE(f->service->heldCount(), 1);
        f->service->releaseHeld();

        QVERIFY(TestEnv::await(std::move(first)));
        QVERIFY(TestEnv::await(std::move(second)));
        QCOMPARE(f->service->countOf(migratePath), 1);
        // Four entries are expected: both requests fail under the legacy token, and each is sent
        // once more under the new one. A fifth would mean a second resend.
        QCOMPARE(tokensSentTo(*f->service, sessionsPath), QStringList({legacy, legacy, f->token(), f->token()}));
    }

    // A request sent with the legacy token whose 4203 arrives after the migration ended.
    void lateFailureIsResentFromTheFinishedMigration_data()
    {
        QTest::addColumn<bool>("tokenChangedAgain");
        QTest::newRow("migrated token still stored") << false;
        QTest::newRow("token changed since") << true;
    }

    void lateFailureIsResentFromTheFinishedMigration()
    {
        QFETCH(bool, tokenChangedAgain);
        migration().installGlobalFallback();
        // Holds the reply to the list request, not the migration, so its 4203 reaches the client
        // only after the migration has ended.
        f->api->holdNextReply(sessionsPath);
        auto late = listSessions();
        // Waiting here makes sure the request has arrived under the legacy token before the
        // migration changes the stored one.
        QTRY_COMPARE(f->service->heldCount(), 1);
        const LegacyMigrationResult result = TestEnv::await(migration().migrateLegacy());
        // Stores a token from another session, so the stored one is neither the legacy token nor
        // the one the migration gave.
        if (tokenChangedAgain)
            f->setToken(f->api->addSession(QStringLiteral("别处"), QStringLiteral("windows"), 1));
        f->service->releaseHeld();

        const auto failure = raisedBy(std::move(late));
        // Neither case may start a second migration: the late 4203 is settled from the one already
        // finished.
        QCOMPARE(f->service->countOf(migratePath), 1);
        if (tokenChangedAgain) {
            // The stored token no longer comes from this migration, so resending could run the
            // request under a different sign-in. The caller gets the 4203, and the request was
            // sent only once.
            QCOMPARE(failure ? failure->code().value_or(0) : 0, 4203);
            QCOMPARE(f->service->countOf(sessionsPath), 1);
        } else {
            QVERIFY(!failure);
            QCOMPARE(tokensSentTo(*f->service, sessionsPath), QStringList({legacy, result.newToken}));
        }
    }

    void signOutDuringMigrationFailsEveryWaiter()
    {
        migration().installGlobalFallback();
        f->api->holdNextReply(migratePath);
        auto request = listSessions();
        // The held migration was started by the request's 4203, so the request waits on it.
        QTRY_COMPARE(f->service->heldCount(), 1);
        // Joins the migration that the request began, so one operation now has two waiters, one
        // through the fallback and one direct.
        auto direct = migration().migrateLegacy();
        // The sign-out has to fall between the start of the migration and its reply, so the token
        // is cleared before the release.
        f->setToken({});
        f->service->releaseHeld();

        const QString changed = QStringLiteral("登录状态已发生变化，本次设备换证已取消");
        const auto requestFailure = raisedBy(std::move(request));
        const auto directFailure = raisedBy(std::move(direct));
        // Both must have failed before either is read. Had one succeeded, its pointer would be
        // null in the lines below.
        QVERIFY(requestFailure && directFailure);
        QCOMPARE(requestFailure->msg().value(), changed);
        QCOMPARE(directFailure->msg().value(), changed);
        QCOMPARE(directFailure->code().value(), -1);
        // The released reply carries a new token, but storing it would sign the user in again
        // after signing out, so the store must stay empty.
        QCOMPARE(f->token(), QString());
        QCOMPARE(f->service->countOf(migratePath), 1);
    }

    void deviceLimitDuringMigration_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("a session chosen") << true;
        QTest::newRow("dialog closed") << false;
    }

    void deviceLimitDuringMigration()
    {
        QFETCH(bool, choose);
        // With a limit of one, the other computer's session leaves no room, so the migration has
        // to ask which session to replace.
        f->api->setMaxDevices(1);
        const QString other = f->api->addSession(QStringLiteral("办公室电脑"), QStringLiteral("windows"), 1714550400000);
        if (choose)
            f->prompt->answer = f->api->sessionOf(other)->sessionId;
        migration().installGlobalFallback();

        // The outer optional tells whether the task completed, and the inner one is the reply data
        // itself, which may be absent.
        std::optional<std::optional<QJsonObject>> listed;
        const auto failure = raisedBy(listSessions(), &listed);

        QCOMPARE(f->prompt->shown.size(), 1);
        QCOMPARE(f->prompt->shown.first().maxDevices, 1);
        if (choose) {
            QVERIFY(!failure);
            // The chosen session is gone and this device is ready, so the list request could be
            // resent without its caller seeing the 4203.
            QVERIFY(!f->api->sessionOf(other));
            QVERIFY(migration().isCurrentSessionReady());
            QCOMPARE(f->overlay->events, QStringList({QStringLiteral("dismiss"),
                                                      QStringLiteral("loading:正在切换设备..."),
                                                      QStringLiteral("dismiss")}));
        } else {
            // The request fails with its own 4203; the legacy token stays for a retry.
            QCOMPARE(failure ? failure->code().value_or(0) : 0, 4203);
            QCOMPARE(f->token(), legacy);
            // A direct call reports the closed dialog as a status, while the list request above
            // failed with an exception. The prompt is asked again here, so the check that it was
            // shown once has to come earlier.
            QCOMPARE(toString(TestEnv::await(migration().migrateLegacy()).status),
                     QStringLiteral("LegacyMigrationStatus.cancelled"));
        }
    }

    void migrationFailures_data()
    {
        QTest::addColumn<QByteArray>("migrateReply"); // empty: the fake account answers
        QTest::addColumn<bool>("revoked");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<bool>("authentication");

        // No reply is scripted for this row; the fake account refuses the revoked token itself. It
        // is the one row that expects the authentication exception, as the others do not say that
        // the token is bad.
        QTest::newRow("token rejected") << QByteArray() << true << 10020 << "登录已失效，请重新登录" << true;
        QTest::newRow("reply without token") << QByteArray(R"({"code":0,"msg":"ok","data":{}})") << false
                                             << -1 << "设备换证失败，请重试" << false;
        QTest::newRow("reply without data") << QByteArray(R"({"code":0,"msg":"ok","data":null})") << false
                                            << -1 << "设备换证失败，请重试" << false;
        // The limit cannot be used without sessions, so no dialog opens. The message asks for a
        // retry and not for a new sign-in, since the legacy token is still stored.
        QTest::newRow("4201 without sessions") << QByteArray(R"({"code":4201,"msg":"达上限","data":{"pendingToken":"p","sessions":[]}})") << false
                                               << 4201 << "设备列表获取失败，请重试" << false;
        // A list is not a map, so this is passed on as a plain failure with the server's message,
        // as in sign-in.
        QTest::newRow("4201 without a map") << QByteArray(R"({"code":4201,"msg":"达上限","data":[1]})") << false
                                            << 4201 << "达上限" << false;
        QTest::newRow("other failure") << QByteArray(R"({"code":9,"msg":"服务繁忙","data":null})") << false
                                       << 9 << "服务繁忙" << false;
    }

    void migrationFailures()
    {
        QFETCH(QByteArray, migrateReply);
        QFETCH(bool, revoked);
        if (revoked)
            f->api->revoke(legacy);
        if (!migrateReply.isEmpty())
            f->service->script(migratePath, TestService::raw(200, migrateReply, "application/json"));

        const auto failure = raisedBy(migration().migrateLegacy());

        QVERIFY(failure);
        QTEST(int(failure->code().value()), "code");
        QTEST(failure->msg().value(), "msg");
        // The cast gives null for any other exception type, so the column checks the type itself
        // and not only the code.
        const auto *rejected = dynamic_cast<const LegacyMigrationAuthenticationException *>(failure.get());
        QTEST(rejected != nullptr, "authentication");
        if (rejected)
            QCOMPARE(rejected->failedToken(), legacy);
        QVERIFY(f->prompt->shown.isEmpty());
        // Even a rejected token stays in the store. Migration does not remove it;
        // clearTokenIfCurrent is the separate step for that.
        QCOMPARE(f->token(), legacy);
        // A failed migration is forgotten: the next call asks the server again.
        raisedBy(migration().migrateLegacy());
        QCOMPARE(f->service->countOf(migratePath), 2);
    }

    void noDeviceIdentifier()
    {
        // Sign-in makes an identifier when there is none, but migration fails without one, and
        // does so before anything is sent.
        DeviceUtil::resetForTesting();
        const auto failure = raisedBy(migration().migrateLegacy());
        QCOMPARE(failure ? failure->msg().value() : QString(), QStringLiteral("设备标识保存失败，请重试"));
        QVERIFY(!migration().isCurrentSessionReady());
        QVERIFY(f->service->requests().isEmpty());
    }

    void clearsOnlyTheCurrentToken()
    {
        // The given token is compared with the stored one, and the result tells whether it was
        // cleared. A late failure of an old token therefore cannot sign out a newer session.
        QVERIFY(!TestEnv::await(migration().clearTokenIfCurrent(QStringLiteral("other"))));
        QCOMPARE(f->token(), legacy);
        QVERIFY(TestEnv::await(migration().clearTokenIfCurrent(legacy)));
        QVERIFY(!migration().hasCurrentToken());
    }

private:
    std::unique_ptr<SessionFixture> f;
};

KESTROVA_TEST_GUILESS_MAIN(TestLegacySessionMigration)
#include "tst_legacy_session_migration.moc"
