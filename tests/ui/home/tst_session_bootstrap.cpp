/*
 * Drives the session start page against a test service and checks where it ends: on the home page,
 * or on an error with ways out. A test first arranges the stored token and the service's sessions
 * and replies through the fixture, then calls startPage(), then polls with the QTRY macros,
 * because the page's work finishes through the event loop. The ready gate, the service locator and
 * the request client are process-wide. init() and cleanup() put the first two back around each
 * test, while a test that checks the replay hook empties it itself.
 */
#include "test_registry.h"
#include "../../core/session/session_fixture.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/device_session_ready_service.h"
#include "core/service/session_ready_gate.h"
#include "ui/home/home_page.h"
#include "ui/session/session_bootstrap_logic.h"
#include "ui/session/session_bootstrap_page.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestSessionBootstrap : public QObject {
    Q_OBJECT

    void startPage()
    {
        // Built here and not in init(), so that a test can set up tokens and replies before the
        // page exists.
        page = std::make_unique<SessionBootstrapPage>();
        page->resize(1100, 700);
        page->show();
    }
    bool entered() const { return page->logic()->state() == SessionBootstrapLogic::State::entered; }
    QString shownError() const
    {
        // Found by object name, so a rename in the page must be followed here. The tests read it
        // after waiting for the error state.
        return page->findChild<QLabel *>(QStringLiteral("session-bootstrap-error-text"))->text();
    }

private Q_SLOTS:
    void init()
    {
        // A gate left open by an earlier test would let the isReady() checks pass at once.
        SessionReadyGate::resetForTesting();
        fixture = std::make_unique<SessionFixture>();
    }
    void cleanup()
    {
        // The page goes first, while the service and storage it works with still exist.
        page.reset();
        fixture.reset();
        ServiceLocator::instance().clear();
    }

    void noTokenGoesHomeWithoutACall()
    {
        // Every start installs the resend hook, whatever the session it finds.
        RequestClient::instance().setLegacyReplayHook({});
        startPage();
        QTRY_VERIFY(entered());
        QVERIFY(qobject_cast<HomePage *>(page->home()));
        QVERIFY(page->home()->isVisible());
        QCOMPARE(fixture->service->requests().size(), 0);
        // Polled, as the gate may open a little after the home page is entered.
        QTRY_VERIFY(SessionReadyGate::isReady());
        QVERIFY(RequestClient::instance().hasLegacyReplayHook());
    }

    void readyTokenGoesHomeWithoutACall()
    {
        // saveReadyToken() stores the token together with its ready mark, which is what spares
        // this start a call; setToken() alone leaves no mark.
        const QString token = fixture->api->addSession(QStringLiteral("pc"), QStringLiteral("windows"), 1, DeviceUtil::deviceId());
        QVERIFY(TestEnv::await(DeviceSessionReadyService::instance().saveReadyToken(token)));
        startPage();
        QTRY_VERIFY(entered());
        QCOMPARE(fixture->service->requests().size(), 0);
        QCOMPARE(fixture->token(), token);
    }

    void legacyTokenIsMigratedOnce()
    {
        // The same string must be known to the service as a legacy session and stored on the
        // device, or there is nothing to trade in.
        fixture->api->addLegacyToken(QStringLiteral("legacy"));
        fixture->setToken(QStringLiteral("legacy"));
        startPage();
        QTRY_VERIFY(entered());
        QCOMPARE(fixture->service->countOf(QStringLiteral("device/migrateLegacy")), 1);
        QVERIFY(fixture->token() != QStringLiteral("legacy"));
        // The ready mark belongs to one token, so it is checked against the new one.
        QVERIFY(DeviceSessionReadyService::instance().isReadyForToken(fixture->token()));
    }

    void rejectedTokenIsClearedAndHomeShowsSignedOut()
    {
        fixture->setToken(QStringLiteral("revoked"));
        fixture->api->revoke(QStringLiteral("revoked"));
        startPage();
        QTRY_VERIFY(entered());
        QCOMPARE(fixture->token(), QString());
        // A rejected token ends signed out without the device choice being offered.
        QVERIFY(fixture->prompt->shown.isEmpty());
    }

    void cancelledDeviceLimitOffersARetry()
    {
        // The laptop already fills the single place, so moving the legacy session would make two
        // devices and the prompt comes up. With no answer set it counts as cancelled.
        fixture->api->setMaxDevices(1);
        fixture->api->addSession(QStringLiteral("laptop"), QStringLiteral("mac"), 1);
        fixture->api->addLegacyToken(QStringLiteral("legacy"));
        fixture->setToken(QStringLiteral("legacy"));
        startPage();
        QTRY_COMPARE(page->logic()->state(), SessionBootstrapLogic::State::error);
        QCOMPARE(shownError(), QStringLiteral("尚未完成设备换证，请重试并选择一台要退出的设备"));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("session-bootstrap-error"))->isVisible());
        QVERIFY(!SessionReadyGate::isReady());

        // The answer names the session to sign out, and must be set before the click, since the
        // retry asks again.
        fixture->prompt->answer = fixture->api->sessions().first().sessionId;
        // The first start installed the hook; emptying it makes the last check depend on the retry
        // alone.
        RequestClient::instance().setLegacyReplayHook({});
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("session-bootstrap-retry")), Qt::LeftButton);
        QTRY_VERIFY(entered());
        QVERIFY(DeviceSessionReadyService::instance().isReadyForToken(fixture->token()));
        QVERIFY(RequestClient::instance().hasLegacyReplayHook()); // installed again on retry
    }

    // A device session whose ready mark went missing (once overwritten by the other build's)
    // has no legacy session to move: its error comes back on every retry, and signing out
    // here is the way on.
    void anErrorARetryOnlyRepeatsCanBeLeftBySigningOut()
    {
        fixture->setToken(fixture->api->addSession(QStringLiteral("pc"), QStringLiteral("windows"), 1, DeviceUtil::deviceId()));
        startPage();
        QTRY_COMPARE(page->logic()->state(), SessionBootstrapLogic::State::error);
        QCOMPARE(shownError(), QStringLiteral("当前登录无需迁移"));
        auto *retry = page->findChild<QPushButton *>(QStringLiteral("session-bootstrap-retry"));
        QTest::mouseClick(retry, Qt::LeftButton);
        // One call from the start and one from the retry. Waiting for the second call first
        // matters: the state is still error from the first round, so the next check could pass too
        // early.
        QTRY_COMPARE(fixture->service->countOf(QStringLiteral("device/migrateLegacy")), 2);
        QTRY_COMPARE(page->logic()->state(), SessionBootstrapLogic::State::error);
        auto *signOut = page->findChild<QPushButton *>(QStringLiteral("session-bootstrap-sign-out"));
        QVERIFY(signOut && signOut->isVisible());
        QCOMPARE(signOut->text(), L()->mineLogout());
        QTest::mouseClick(signOut, Qt::LeftButton);
        QTRY_VERIFY(entered());
        QCOMPARE(fixture->token(), QString());
        QVERIFY(page->home()->isVisible());
        // Still 2: signing out does not try the migration a third time.
        QCOMPARE(fixture->service->countOf(QStringLiteral("device/migrateLegacy")), 2);
        QTRY_VERIFY(SessionReadyGate::isReady());
    }

    void closedDuringTheMigrationShowsNothing()
    {
        fixture->api->addLegacyToken(QStringLiteral("legacy"));
        fixture->setToken(QStringLiteral("legacy"));
        // Held before the start, so that the page is certain to be closed with its request still
        // open.
        fixture->api->holdNextReply(QStringLiteral("device/migrateLegacy"));
        startPage();
        QTRY_COMPARE(fixture->service->heldCount(), 1);
        page.reset();
        fixture->service->releaseHeld();
        // A fixed wait, because the test looks for something that must not happen and has no state
        // to poll for.
        QTest::qWait(100);
        QVERIFY(!SessionReadyGate::isReady());
    }

    void otherFailuresShowTheirMessage()
    {
        fixture->setToken(QStringLiteral("legacy"));
        fixture->api->addLegacyToken(QStringLiteral("legacy"));
        fixture->service->script(QStringLiteral("device/migrateLegacy"), TestService::raw(500, "oops"));
        startPage();
        QTRY_COMPARE(page->logic()->state(), SessionBootstrapLogic::State::error);
        // A 500 whose body is no envelope: the unknown-error text of the mapping.
        QCOMPARE(shownError(), QStringLiteral("未知错误"));
        // A failing service is not a rejected token: the legacy token stays, so the migration can
        // be tried again.
        QCOMPARE(fixture->token(), QStringLiteral("legacy"));
    }

private:
    // Declared before the page, so that member destruction also takes the page down first.
    std::unique_ptr<SessionFixture> fixture;
    std::unique_ptr<SessionBootstrapPage> page;
};

KESTROVA_TEST_MAIN(TestSessionBootstrap)
#include "tst_session_bootstrap.moc"
