// The device page against the test service's account: the list, signing one device out,
// and signing out everywhere with the local sign-out that follows.
#include "test_registry.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/service/ai_schedule_chat_history_store.h"
#include "core/service/device_session_ready_service.h"
#include "core/service/push_notification_service.h"
#include "signin_fixture.h"
#include "ui/device/device_management_logic.h"
#include "ui/device/device_management_page.h"
#include "ui/device/device_session_card.h"

#include <QJsonArray>
#include <QTextDocumentFragment>

namespace {
const QString deviceManagementSessionsPath = QStringLiteral("device/sessions");
// Built from local time, like the text the page shows. Month, day and hour appear there without a
// leading zero: 2026-3-5 9:07.
const qint64 lastUsed = QDateTime(QDate(2026, 3, 5), QTime(9, 7)).toMSecsSinceEpoch();

// Remembers the user id it found when asked, then fails: the sign-out must go on.
class FailingPush : public PushNotificationService {
public:
    QCoro::Task<void> bindCurrentUser() override { co_return; }
    QCoro::Task<bool> requestAndroidNotificationPermissionForReminder() override { co_return true; }
    // The id is read from storage at the moment of the call, so the list shows whether the
    // sign-out still had the user's data then. The co_return after the throw is never reached, but
    // it makes this a coroutine, so the exception surfaces where the task is awaited.
    QCoro::Task<void> unbindCurrentUser() override
    {
        seenUserId << locate<StorageService>()->getString(FramePrefs::userId);
        throw std::runtime_error("push service unreachable");
        co_return;
    }
    // A list and not a single value, so that comparing it with one entry also proves there was one
    // call.
    QStringList seenUserId;
};
} // namespace

// Every case starts signed in with three sessions on the test service: this machine, a phone and a
// legacy client. openPage then loads the list, so replies meant for that first load must be
// scripted before it and replies for later steps after it. Cards are looked up afresh after each
// step because the page changes its rows during a removal and reloads them afterwards.
class TestDeviceManagementPage : public QObject {
    Q_OBJECT

    std::unique_ptr<SignInFixture> f;
    // Turns null when the page is destroyed, so a case can tell whether the page is still there.
    QPointer<DeviceManagementPage> page;

    // This machine signed in, a phone beside it and a session of an older client.
    void signInHere()
    {
        // The session carries this machine's device id, which is how the list can mark it as the
        // current one.
        const QString token = f->api->addSession(QStringLiteral("书房电脑"), QStringLiteral("windows"),
                                                 lastUsed, DeviceUtil::deviceId());
        // Stores the token through the service the application uses, which also records the device
        // and token as ready. The sign-out case later checks that this record is gone.
        QVERIFY(TestEnv::await(DeviceSessionReadyService::instance().saveReadyToken(token)));
        f->api->addSession(QStringLiteral("演示手机"), QStringLiteral("ios"), lastUsed);
        f->api->addLegacyToken(QStringLiteral("legacy-token"));
    }
    void openPage()
    {
        page = new DeviceManagementPage;
        f->navigator->pushPage(page);
        // Ends when the first load is over, whether it succeeded or failed; the case for a failed
        // load relies on that.
        QTRY_VERIFY(!page->logic()->isLoading());
    }
    QList<DeviceSessionCard *> cards() const
    {
        return page->findChildren<DeviceSessionCard *>();
    }
    // Matches on the tool tip as it reads, not on the label's text, so every lookup checks the tip
    // as well. A name whose tip was taken for markup would match no card, and the result would be
    // null.
    DeviceSessionCard *card(const QString &deviceName) const
    {
        for (DeviceSessionCard *card : cards())
            if (shownToolTip(card->findChild<QLabel *>(QStringLiteral("deviceName"))) == deviceName)
                return card;
        return nullptr;
    }
    // The tool tip as it reads on screen.
    static QString shownToolTip(const QWidget *widget)
    {
        // Qt shows a tip as rich text when it looks like markup. A raw <b>Bob</b> would thus read
        // as Bob, while an escaped one reads as typed. Converting the same way gives what the user
        // sees.
        const QString tip = widget->toolTip();
        return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    }
    // Gives an empty text for a label that is missing or hidden, so comparing with QString() means
    // not shown. Visibility is taken relative to the page, whatever the state of the window around
    // it.
    QString text(const QString &name) const
    {
        auto *label = page->findChild<QLabel *>(name);
        return label && label->isVisibleTo(page) ? label->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SignInFixture>();
        // Needs the fixture's service and storage, so it comes after the fixture is made.
        signInHere();
    }
    void cleanup()
    {
        // The fixture does not remove this service itself. It is taken out here so that the
        // failing one from the sign-out case cannot stay registered for the next case.
        ServiceLocator::instance().remove<PushNotificationService>();
        f.reset();
    }

    void listsTheAccountsSessions()
    {
        openPage();
        QCOMPARE(text(QStringLiteral("deviceSummaryLimit")), QStringLiteral("用户最多同时登录 2 台设备"));
        // Three cards, but a count of two: the legacy session is listed without using up a place.
        QCOMPARE(text(QStringLiteral("deviceSummaryCount")), QStringLiteral("当前已登记 2 台；历史会话暂不占额度"));
        QCOMPARE(text(QStringLiteral("deviceHeading")), QStringLiteral("当前登录"));
        QCOMPARE(cards().size(), 3);

        DeviceSessionCard *here = card(QStringLiteral("书房电脑"));
        QVERIFY(here->findChild<QLabel *>(QStringLiteral("currentBadge")));
        // The current device has no button of its own; signing out here goes through signing out
        // everywhere.
        QVERIFY(!here->findChild<QPushButton *>(QStringLiteral("deviceRemove")));
        QCOMPARE(here->findChild<QLabel *>(QStringLiteral("deviceSubtitle"))->text(),
                 QStringLiteral("Windows · 最近使用 2026-3-5 9:07"));

        DeviceSessionCard *phone = card(QStringLiteral("演示手机"));
        QVERIFY(!phone->findChild<QLabel *>(QStringLiteral("currentBadge")));
        QVERIFY(phone->findChild<QPushButton *>(QStringLiteral("deviceRemove")));

        DeviceSessionCard *old = card(QStringLiteral("旧版本客户端"));
        QCOMPARE(old->findChild<QLabel *>(QStringLiteral("legacyBadge"))->text(), QStringLiteral("历史会话"));
        QCOMPARE(old->findChild<QLabel *>(QStringLiteral("deviceSubtitle"))->text(), QStringLiteral("旧版本客户端"));
    }

    // A name that looks like HTML reads as typed, in the row and in its tool tip.
    void namesThatLookLikeHtmlReadAsTyped()
    {
        // Added before the page opens, since the list is fetched then. The name holds both tags
        // and an entity, so being decoded once too often would change it, for example &amp; into
        // &.
        f->api->addSession(QStringLiteral("<b>Bob</b>&amp;"), QStringLiteral("android"), lastUsed);
        openPage();
        DeviceSessionCard *odd = card(QStringLiteral("<b>Bob</b>&amp;"));
        QVERIFY(odd);
        const auto *name = odd->findChild<QLabel *>(QStringLiteral("deviceName"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
    }

    // The count leaves out legacy sessions, so two of them give 0. The note about them appears
    // only when the list has at least one.
    void summaryCounts_data()
    {
        QTest::addColumn<QJsonArray>("sessions");
        QTest::addColumn<QString>("count");
        const auto session = [](const QString &id, bool legacy) {
            return QJsonObject{{QStringLiteral("sessionId"), id},
                               {QStringLiteral("deviceName"), id},
                               {QStringLiteral("platform"), legacy ? QStringLiteral("legacy") : QStringLiteral("android")},
                               {QStringLiteral("legacy"), legacy}};
        };
        QTest::newRow("only legacy") << QJsonArray{session(QStringLiteral("a"), true), session(QStringLiteral("b"), true)}
                                     << QStringLiteral("当前已登记 0 台；历史会话暂不占额度");
        QTest::newRow("no legacy") << QJsonArray{session(QStringLiteral("a"), false)} << QStringLiteral("当前已登记 1 台");
        QTest::newRow("none") << QJsonArray{} << QStringLiteral("当前已登记 0 台");
    }
    void summaryCounts()
    {
        QFETCH(QJsonArray, sessions);
        QFETCH(QString, count);
        // The scripted answer replaces the account from init. Its limit of 3 differs from the
        // usual 2, so the limit line must come from the reply.
        f->service->script(deviceManagementSessionsPath,
            TestService::envelope(QJsonObject {
                { QStringLiteral("maxDevices"), 3 }, { QStringLiteral("sessions"), sessions } }));
        openPage();
        QCOMPARE(text(QStringLiteral("deviceSummaryLimit")), QStringLiteral("用户最多同时登录 3 台设备"));
        QCOMPARE(text(QStringLiteral("deviceSummaryCount")), count);
        QCOMPARE(text(QStringLiteral("deviceEmpty")), sessions.isEmpty() ? QStringLiteral("暂无登录设备") : QString());
    }

    void removingAsksFirstThenSignsTheDeviceOut()
    {
        openPage();
        // Searched anew on each call, because the row loses its button while the removal runs.
        // Null means that the row or its button is absent.
        auto removeButton = [this] {
            DeviceSessionCard *phone = card(QStringLiteral("演示手机"));
            return phone ? phone->findChild<QPushButton *>(QStringLiteral("deviceRemove")) : nullptr;
        };
        QTest::mouseClick(removeButton(), Qt::LeftButton);
        QTRY_VERIFY(f->sheet());
        QCOMPARE(f->inSheet<QLabel>(QStringLiteral("appDialogTitle"))->text(), QStringLiteral("退出设备"));
        QCOMPARE(f->inSheet<QLabel>(QStringLiteral("appDialogContent"))->text(),
                 QStringLiteral("确定让“演示手机”退出登录吗？"));
        QTest::mouseClick(f->inSheet(QStringLiteral("appDialogCancel")), Qt::LeftButton);
        QTRY_VERIFY(!f->sheet());
        // Cancelling must not have reached the server.
        QCOMPARE(f->service->countOf(QStringLiteral("device/remove")), 0);

        // Held before the second click, so that the waiting state of the row can be examined.
        f->api->holdNextReply(QStringLiteral("device/remove"));
        QTest::mouseClick(removeButton(), Qt::LeftButton);
        QTRY_VERIFY(f->inSheet(QStringLiteral("appDialogConfirm")));
        QCOMPARE(f->inSheet(QStringLiteral("appDialogConfirm"))->text(), QStringLiteral("退出"));
        QTest::mouseClick(f->inSheet(QStringLiteral("appDialogConfirm")), Qt::LeftButton);
        QTRY_COMPARE(f->service->heldCount(), 1);
        // Only that row waits.
        QVERIFY(card(QStringLiteral("演示手机"))->findChild<QWidget *>(QStringLiteral("deviceRemoving")));
        QVERIFY(!removeButton());
        QCOMPARE(page->findChildren<QWidget *>(QStringLiteral("deviceRemoving")).size(), 1);

        f->service->releaseHeld();
        QTRY_COMPARE(f->lastToast(), QStringLiteral("设备已退出"));
        QTRY_VERIFY(!card(QStringLiteral("演示手机")));
        // One request from opening the page and one reload after the removal.
        QCOMPARE(f->service->countOf(deviceManagementSessionsPath), 2);
        QVERIFY(page->findChildren<QWidget *>(QStringLiteral("deviceRemoving")).isEmpty());
    }

    void removalTheServerRefusesShowsItsMessage()
    {
        openPage();
        // The request itself succeeds, but its data is false. The page must treat that as a
        // refusal and show its own failure text.
        f->service->script(QStringLiteral("device/remove"), TestService::envelope(false));
        // Answers the next question with yes without a click, so it has to be set before the
        // button is pressed. The reset at the end keeps an answer from carrying over.
        AppDialog::setNextAnswerForTesting(true);
        QTest::mouseClick(card(QStringLiteral("演示手机"))->findChild<QPushButton *>(QStringLiteral("deviceRemove")),
                          Qt::LeftButton);
        QTRY_COMPARE(f->lastToast(), QStringLiteral("移除设备失败"));
        // The row goes back from waiting to offering its button, so the user can try again.
        QTRY_VERIFY(card(QStringLiteral("演示手机"))->findChild<QPushButton *>(QStringLiteral("deviceRemove")));
        AppDialog::resetForTesting();
    }

    void failedLoadOffersReloadAndKeepsAShownList()
    {
        // Scripted before the page opens, so that the very first load fails and there is no list
        // to keep.
        f->service->script(
            deviceManagementSessionsPath, TestService::failure(1, QStringLiteral("服务繁忙")));
        openPage();
        QCOMPARE(text(QStringLiteral("deviceErrorText")), QStringLiteral("服务繁忙"));
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("deviceRetry")), Qt::LeftButton);
        // The retry gets the account's real list, so the scripted failure applied to one reply.
        QTRY_COMPARE(cards().size(), 3);

        f->service->script(deviceManagementSessionsPath, TestService::raw(500, "down"));
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("deviceReload")), Qt::LeftButton);
        // The third request after the first load and the retry. Waiting for it first matters:
        // checked right after the click, isLoading might still be false because the reload had not
        // begun.
        QTRY_COMPARE(f->service->countOf(deviceManagementSessionsPath), 3);
        QTRY_VERIFY(!page->logic()->isLoading());
        QCOMPARE(cards().size(), 3);
        // With a list on screen, a failed reload keeps the three cards and leaves the error text
        // hidden.
        QCOMPARE(text(QStringLiteral("deviceErrorText")), QString());
    }

    void signingOutEverywhereClearsThisMachineAndGoesHome()
    {
        auto push = std::make_shared<FailingPush>();
        ServiceLocator::instance().put<PushNotificationService>(push);
        // The history key ends in the user id, so the stored chats can be found only while the id
        // is known.
        const QString history = AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("123");
        TestEnv::await(f->storage->setString(FramePrefs::userId, QStringLiteral("123")));
        TestEnv::await(f->storage->setString(FramePrefs::userName, QStringLiteral("王老师")));
        TestEnv::await(f->storage->setString(history, QStringLiteral("[]")));
        int logouts = 0;
        const auto listener = EventBus::bus().on(Events::onLogout, [&logouts](const QVariant &) { ++logouts; });
        // Settings lies between home and the device page.
        f->navigator->pushPage(new PlaceholderPage(QStringLiteral("设置")));
        openPage();

        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("deviceLogoutAll")), Qt::LeftButton);
        QTRY_VERIFY(f->inSheet(QStringLiteral("appDialogConfirm")));
        QCOMPARE(f->inSheet<QLabel>(QStringLiteral("appDialogContent"))->text(),
                 QStringLiteral("包括当前设备在内的所有设备都需要重新登录，确定继续吗？"));
        QCOMPARE(f->inSheet(QStringLiteral("appDialogConfirm"))->text(), QStringLiteral("全部退出"));
        // Taken before confirming, since the sign-out clears it and the readiness check below
        // needs the old value.
        const QString token = f->token();
        QTest::mouseClick(f->inSheet(QStringLiteral("appDialogConfirm")), Qt::LeftButton);

        QTRY_COMPARE(f->route(), RouteGet::homePage);
        // Home is the only page left: the settings and device pages are both gone, not just
        // covered.
        QCOMPARE(f->navigator->depth(), 1);
        QCOMPARE(f->lastToast(), QStringLiteral("已退出全部设备"));
        QVERIFY(!f->overlayWidget->isLoading());
        // The push service was called once and still found the id 123, so it ran before the user
        // data was cleared. Its exception did not stop the steps checked below.
        QCOMPARE(push->seenUserId, QStringList{QStringLiteral("123")});
        QCOMPARE(f->token(), QString());
        QVERIFY(!f->storage->isDeviceSessionReady(DeviceUtil::deviceId(), token));
        QCOMPARE(f->storage->getString(FramePrefs::userId), QString());
        QCOMPARE(f->storage->getString(FramePrefs::userName), QString());
        QVERIFY(!f->storage->containsKey(history));
        QCOMPARE(logouts, 1);
        // The server has dropped every session, the legacy one included.
        QVERIFY(f->api->sessions().isEmpty());
        EventBus::bus().off(Events::onLogout, listener);
    }

    void serverRefusingToSignOutEverywhereChangesNothingHere()
    {
        TestEnv::await(f->storage->setString(FramePrefs::userId, QStringLiteral("123")));
        openPage();
        // A refusal by the server must come before any local clearing: token and user id stay as
        // they were, and the device page remains open.
        f->service->script(QStringLiteral("device/logoutAll"), TestService::envelope(false));
        AppDialog::setNextAnswerForTesting(true);
        const QString token = f->token();
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("deviceLogoutAll")), Qt::LeftButton);
        QTRY_COMPARE(f->lastToast(), QStringLiteral("退出全部设备失败"));
        QVERIFY(!f->overlayWidget->isLoading());
        QCOMPARE(f->token(), token);
        QCOMPARE(f->storage->getString(FramePrefs::userId), QStringLiteral("123"));
        QVERIFY(page);
        AppDialog::resetForTesting();
    }
};

KESTROVA_TEST_MAIN(TestDeviceManagementPage)
#include "tst_device_management_page.moc"
