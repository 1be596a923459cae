// The settings page over a shown window and the loopback service: its sections, both
// switches, the legal and device rows, deleting the account and exporting personal data.
#include "test_registry.h"
#include "ui/web/web_engine_view.h"
#include "account_fixture.h"
#include "core/app/constants.h"
#include "core/app/deployment_settings.h"
#include "core/app/lesson_prefs.h"
#include "core/app/link_opener.h"
#include "core/app/mine_prefs.h"
#include "core/eventbus/event_names.h"
#include "core/service/account_deletion_service.h"
#include "grab_difference.h"
#include "tab_ring_walk.h"
#include "ui/app/focus_visibility.h"
#include "recording_share_service.h"
#include "ui/device/device_management_page.h"
#include "ui/mine/cancel_account_dialogs.h"
#include "ui/mine/personal_data_save_dialog.h"
#include "ui/mine/setting_page.h"
#include "ui/mine/setting_tile.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/web/web_view_page.h"
#include "ui/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {
// Extends AccountFixture with a recording share service, a log of bus events and shortened
// countdown ticks. Several of these hooks are process-wide statics or live in the service locator,
// so whatever the constructor installs the destructor has to take back, or the next test in the
// same process would inherit it.
struct SettingFixture : AccountFixture {
    // Kept here as well as in the service locator, so a test can read its calls or set its failure
    // while the page uses it.
    std::shared_ptr<RecordingShareService> share = std::make_shared<RecordingShareService>();
    // Bus events in order of arrival. Tests compare the whole list, so an extra, missing or
    // swapped event fails them.
    QStringList events;
    EventBus::ListenerId cancelId;
    EventBus::ListenerId logoutId;
    QList<QUrl> opened;

    // Stands in for one second of the deletion countdown. Five steps then take about 5 × 60 = 300
    // ms, well inside the waits used below.
    static constexpr int countdownTickMs = 60;

    explicit SettingFixture(bool dark = false) : AccountFixture(dark)
    {
        // Registered under the base type, so a lookup of ShareService finds the recorder.
        ServiceLocator::instance().put<ShareService>(share);
        CancelAccountDialogs::setCountdownTickMsForTesting(countdownTickMs);
        LinkOpener::setHandlerForTesting([this](const QUrl &url) { opened << url; return true; });
        // Awaited so the id is really stored before the test body starts; the deletion test later
        // checks that it is gone, which would prove nothing had it never been there.
        TestEnv::await(storage->setString(FramePrefs::userId, QStringLiteral("10001")));
        // Also among the overlay's events, to see the toast's place.
        cancelId = EventBus::bus().on(Events::onCancel, [this](const QVariant &) {
            events << Events::onCancel;
            overlay->events << Events::onCancel;
        });
        // Both listeners capture this, so they must be taken off the bus before the fixture goes
        // away.
        logoutId = EventBus::bus().on(Events::onLogout, [this](const QVariant &) { events << Events::onLogout; });
    }
    // Runs before the members and the AccountFixture base are destroyed, so a bus event can no
    // longer reach a half-dead fixture. Being a destructor, it also runs when a failed check
    // returns early from a test.
    ~SettingFixture()
    {
        EventBus::bus().off(Events::onCancel, cancelId);
        EventBus::bus().off(Events::onLogout, logoutId);
        ServiceLocator::instance().remove<ShareService>();
        // Back to ticks of a full second.
        CancelAccountDialogs::setCountdownTickMsForTesting(1000);
        AccountDeletionService::setLimitsForTesting(AccountDeletionService::defaultLimits);
        LinkOpener::setHandlerForTesting({});
        // Clears the dialog state kept for tests, so an answer queued but not used here cannot
        // answer a dialog of the next test.
        AppDialog::resetForTesting();
        PersonalDataSaveDialog::resetForTesting();
    }

    // Pushes a new page each time, on top of one that may still be open. The result is null if the
    // page on top is not a SettingPage.
    SettingPage *open()
    {
        navigator->push(QStringLiteral("/setting"));
        return qobject_cast<SettingPage *>(navigator->currentPage());
    }
    // Sends a real click to the widget itself, at its centre, and not to a child that happens to
    // lie under that point. A tap on a row therefore tests the row and not the switch in it.
    static void tap(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    }
    // Looked up anew on each call and null until the second dialog is shown, which is why tests
    // wait on it before typing.
    QLineEdit *keyword() { return inSheet<QLineEdit>(QStringLiteral("cancelAccountKeyword")); }
    // Needs the second dialog to be open, since the field is used without a null check.
    QString outline() { return keyword()->property("outline").toString(); }
    // Through both dialogs to the request.
    void confirmDeletion(SettingPage *page)
    {
        tap(page->tile(QStringLiteral("settingCancelAccount")));
        // The dialogs do not appear within the tap, so each step waits for its widget. A wait that
        // times out returns from this helper only; the calling test then carries on to its own
        // checks.
        QTRY_VERIFY(inSheet(QStringLiteral("cancelAccountContinue")));
        tap(inSheet<QCheckBox>(QStringLiteral("cancelAccountAckBox")));
        tap(inSheet(QStringLiteral("cancelAccountContinue")));
        QTRY_VERIFY(keyword());
        keyword()->insert(QStringLiteral("确认注销"));
        // The right keyword is not enough: the button also stays disabled until the countdown has
        // run out.
        QTRY_VERIFY(inSheet(QStringLiteral("cancelAccountConfirm"))->isEnabled());
        tap(inSheet(QStringLiteral("cancelAccountConfirm")));
    }
};
} // namespace

// Each test builds its own SettingFixture on the stack, so no page, storage change or queued
// answer is meant to pass from one to the next. Q_OBJECT in a .cpp file is why the .moc file is
// included at the end.
class TestSettingPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The legal pages open without their engine: the address is checked, nothing fetched.
    void initTestCase() { WebEngineView::setModuleForTesting(QStringLiteral("no-web-engine")); }
    // Whether the user is signed in is settled when the page opens. The same token change is
    // therefore checked twice: on the page already open, which keeps its rows, and on one opened
    // afterwards, which lacks them.
    void theAccountSectionFollowsTheTokenAtOpen()
    {
        SettingFixture f;
        SettingPage *page = f.open();
        QVERIFY(page);
        QVERIFY(page->signedIn());
        SettingTile *cancel = page->tile(QStringLiteral("settingCancelAccount"));
        QVERIFY(cancel && cancel->isVisible());
        QCOMPARE(cancel->title(), QStringLiteral("注销账户"));
        QCOMPARE(cancel->trailingText(), QStringLiteral("谨慎"));
        QCOMPARE(page->tile(QStringLiteral("settingDevices"))->title(), QStringLiteral("登录设备"));
        QCOMPARE(page->tile(QStringLiteral("settingExport"))->title(), QStringLiteral("导出个人信息"));
        // A sign-out elsewhere leaves the open page as it is.
        f.setToken(QString());
        QVERIFY(page->tile(QStringLiteral("settingCancelAccount")));
        page->close();

        SettingPage *signedOut = f.open();
        QVERIFY(!signedOut->signedIn());
        // A row that was not built is reported as a null tile, so these checks mean absent and not
        // merely hidden.
        QVERIFY(!signedOut->tile(QStringLiteral("settingDevices")));
        QVERIFY(!signedOut->tile(QStringLiteral("settingCancelAccount")));
        QVERIFY(signedOut->tile(QStringLiteral("settingDarkMode")));
        QVERIFY(signedOut->tile(QStringLiteral("settingUserAgreement")));
    }

    void theDarkModeSwitchRestylesEveryScreen()
    {
        SettingFixture f;
        SettingPage *page = f.open();
        ToggleSwitch *dark = page->darkModeSwitch();
        QVERIFY(!dark->isChecked());
        QCOMPARE(page->tile(QStringLiteral("settingDarkMode"))->subtitle(), QStringLiteral("当前：浅色"));
        // Taken before the click, so the test can also show that the colour changed and did not
        // just match the dark palette from the start.
        const QColor lightGround = f.tab->palette().color(QPalette::Window);
        dark->click();
        QVERIFY(AppTheme::isDark());
        QCOMPARE(page->tile(QStringLiteral("settingDarkMode"))->subtitle(), QStringLiteral("当前：深色"));
        // The theme changes within the click but the stored value may follow later, hence the
        // wait. The fallback false makes a missing key count as not yet written.
        QTRY_VERIFY(f.storage->getBool(FramePrefs::isDarkMode, false));
        // The mine tab underneath took the dark look in the same turn.
        QCOMPARE(f.tab->palette().color(QPalette::Window),
                 AppTheme::palette(AppThemeColors::dark(), true).color(QPalette::Window));
        QVERIFY(f.tab->palette().color(QPalette::Window) != lightGround);
        // The page itself, its back arrow included, as one opened in the dark look.
        QTest::qWait(300);
        // Grabbed only after the pause, so that a transition still running does not end up in the
        // image.
        const QImage switched = page->grab().toImage();
        // The reference: a second page built while the dark look is already in effect. Any pixel
        // that differs is a part of the first page that the switch failed to restyle.
        SettingPage *started = f.open();
        QTest::qWait(300);
        const GrabDifference difference = GrabDifference::between(started->grab().toImage(), switched);
        QVERIFY2(difference.pixels == 0, qPrintable(difference.describe()));
        started->close();
        // A click on the row beside the switch turns it too.
        SettingFixture::tap(page->tile(QStringLiteral("settingDarkMode")));
        QVERIFY(!AppTheme::isDark());
        // The fallback is true this time, so only a stored false ends the wait.
        QTRY_VERIFY(!f.storage->getBool(FramePrefs::isDarkMode, true));
        page->close();

        // The switch shows the theme in effect, not what is stored.
        AppTheme::apply(*qApp, true);
        // At this point storage holds false from the row click while the applied theme is dark, so
        // a page that read storage would show the switch off.
        SettingPage *again = f.open();
        QVERIFY(again->darkModeSwitch()->isChecked());
        // The theme belongs to the application and not to the fixture, so it is set back by hand.
        AppTheme::apply(*qApp, false);
    }

    // Every stop Tab reaches on the page shows the theme's ring, from the first one on, in both
    // looks; a row that only holds a switch is no stop of its own.
    void everyTabStopShowsTheRing_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void everyTabStopShowsTheRing()
    {
        QFETCH(bool, dark);
        SettingFixture f(dark);
        FocusVisibility::install(*qApp);
        // Keyboard focus follows the active window; without this the Tab walk would have nothing
        // to move.
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        SettingPage *page = f.open();
        // A height above zero shows the rows have been laid out; walking earlier could meet stops
        // that have no size yet.
        QTRY_VERIFY(page->tile(QStringLiteral("settingDarkMode"))->height() > 0);
        const TabRingWalk walk = TabRingWalk::run(&f.window, 16);
        // Put back before the checks, since a failed check returns at once and would leave the
        // dark theme to later tests. The walk has already been recorded.
        AppTheme::apply(*qApp, false);
        // Guards against an empty pass: a walk that reached few or no stops would have no ringless
        // ones either.
        QVERIFY2(walk.seen.size() > 8, qPrintable(walk.seen.join(u", ")));
        QVERIFY2(walk.ringless.isEmpty(),
                 qPrintable(walk.ringless.join(u", ") + QStringLiteral(" of ") + walk.seen.join(u", ")));
        for (const QString &stop : walk.seen)
            QVERIFY2(!stop.endsWith(u"settingDarkMode") && !stop.endsWith(u"settingAllowFinish"), qPrintable(stop));
    }

    // Nothing is stored beforehand, so the checked state comes from the default.
    void theLessonSwitchIsOnByDefault()
    {
        SettingFixture f;
        SettingPage *page = f.open();
        QVERIFY(page->lessonSwitch()->isChecked());
        QCOMPARE(page->tile(QStringLiteral("settingAllowFinish"))->subtitle(), QStringLiteral("已开启，课时不足仍可完成课程"));
        page->lessonSwitch()->click();
        QCOMPARE(page->tile(QStringLiteral("settingAllowFinish"))->subtitle(), QStringLiteral("已关闭，课时不足时无法完成课程"));
        // Waits for the key itself, because the read on the next line falls back to true. Together
        // they tell a stored false from a value that was never written.
        QTRY_VERIFY(f.storage->containsKey(LessonPrefs::allowFinishWhenInsufficientHours));
        QVERIFY(!f.storage->getBool(LessonPrefs::allowFinishWhenInsufficientHours, true));
    }

    void theRowsOpenTheirPages()
    {
        SettingFixture f;
        SettingPage *page = f.open();
        // Row name, the address its page must load and the title it must show.
        const QList<std::tuple<QString, QUrl, QString>> legal{
            {QStringLiteral("settingUserAgreement"), DeploymentSettings::userAgreementUrl(), QStringLiteral("用户协议")},
            {QStringLiteral("settingPrivacyPolicy"), Constants::getPrivacyAgreement(), QStringLiteral("隐私政策")},
            {QStringLiteral("settingPersonalInfoList"), DeploymentSettings::personalInfoListUrl(), QStringLiteral("已收集个人信息清单")},
            {QStringLiteral("settingThirdPartyShareList"), DeploymentSettings::thirdPartyShareListUrl(),
             QStringLiteral("个人信息收集与第三方共享清单")}};
        // If both lists had the same address, two rows with their targets swapped would still pass
        // the address check below.
        QVERIFY(DeploymentSettings::personalInfoListUrl() != DeploymentSettings::thirdPartyShareListUrl());
        for (const auto &[name, url, title] : legal) {
            SettingFixture::tap(page->tile(name));
            auto *web = qobject_cast<WebViewPage *>(f.navigator->currentPage());
            QVERIFY2(web, qPrintable(name));
            QCOMPARE(web->url(), url);
            QVERIFY(!web->findChildren<QLabel *>().isEmpty());
            bool titled = false;
            // The title may sit in any label of the page, so all of them are searched for an exact
            // match.
            for (QLabel *label : web->findChildren<QLabel *>())
                titled = titled || label->text() == title;
            QVERIFY2(titled, qPrintable(title));
            web->close();
            // The next row belongs to the settings page, so that page has to be on top again
            // before it is tapped.
            QTRY_COMPARE(f.navigator->currentPage(), page);
        }
        SettingFixture::tap(page->tile(QStringLiteral("settingDevices")));
        QVERIFY(qobject_cast<DeviceManagementPage *>(f.navigator->currentPage()));
    }

    // Walks through both steps by hand: the acknowledgement that unlocks the first, then the
    // keyword and countdown that must both be met in the second. It leaves each step by Escape and
    // ends by checking that no deletion request was sent.
    void theDeletionDialogsAskTwice()
    {
        SettingFixture f;
        SettingPage *page = f.open();
        SettingFixture::tap(page->tile(QStringLiteral("settingCancelAccount")));
        QTRY_VERIFY(f.inSheet(QStringLiteral("cancelAccountContinue")));
        QPushButton *go = f.inSheet(QStringLiteral("cancelAccountContinue"));
        QCOMPARE(f.inSheet(QStringLiteral("cancelAccountCancel"))->text(), QStringLiteral("取消（推荐）"));
        QVERIFY(!go->isEnabled());
        // A click beside it does not close the dialog.
        ModalSheet *first = f.sheet();
        // The point lies in the corner of the sheet, outside the dialog panel.
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(3, 3));
        // Gives a close the time to happen; comparing at once could pass before the dialog had
        // gone.
        QTest::qWait(30);
        QCOMPARE(f.sheet(), first);
        // The row turns the acknowledgement over; the box sets it.
        QWidget *ack = f.inSheet<QWidget>(QStringLiteral("cancelAccountAck"));
        SettingFixture::tap(ack);
        QVERIFY(go->isEnabled());
        // The second tap takes the acknowledgement back, which must lock the button again.
        SettingFixture::tap(ack);
        QVERIFY(!go->isEnabled());
        SettingFixture::tap(f.inSheet<QCheckBox>(QStringLiteral("cancelAccountAckBox")));
        QVERIFY(go->isEnabled());
        QElapsedTimer sinceTap;
        // Started before the tap, so it reads at least as long as the countdown has been running.
        // A reading under 60 ms means the first tick cannot have come yet.
        sinceTap.start();
        SettingFixture::tap(go);

        QTRY_VERIFY(f.keyword());
        QPushButton *confirm = f.inSheet(QStringLiteral("cancelAccountConfirm"));
        // A starved machine may already have counted a second off.
        if (sinceTap.elapsed() < SettingFixture::countdownTickMs)
            QCOMPARE(confirm->text(), QStringLiteral("确认注销 (5s)"));
        else
            QVERIFY(confirm->text().startsWith(QStringLiteral("确认注销 (")));
        const AppThemeColors &c = AppThemeColors::current();
        QCOMPARE(f.outline(), AppTheme::cssColor(c.border));
        f.keyword()->insert(QStringLiteral("确认注销"));
        QCOMPARE(f.outline(), AppTheme::cssColor(c.success));
        // Typed in time, but the countdown still holds the button.
        QVERIFY(!confirm->isEnabled());
        // Collects each new button text while waiting, starting with the present one, so the steps
        // of the countdown can be checked afterwards.
        QStringList labels{confirm->text()};
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            if (labels.constLast() != confirm->text())
                labels << confirm->text();
            return confirm->text() == QStringLiteral("确认注销");
        })(), 3000);
        // The count must go from its last second straight to the plain text, without showing a
        // zero.
        QVERIFY(!labels.contains(QStringLiteral("确认注销 (0s)")));
        QVERIFY(confirm->isEnabled());
        // One leading space is enough to fail: the keyword is compared as typed, not trimmed. The
        // countdown is over by now, so the keyword alone locks the button.
        f.keyword()->setText(QStringLiteral(" 确认注销"));
        QCOMPARE(f.outline(), AppTheme::cssColor(c.danger));
        QVERIFY(!confirm->isEnabled());
        f.keyword()->clear();
        // An empty field counts as not yet filled in and gets the neutral border, not the error
        // colour.
        QCOMPARE(f.outline(), AppTheme::cssColor(c.border));
        // Escape, from the field too, gives up as 放弃 does; on the first step as well.
        QTest::keyClick(f.keyword(), Qt::Key_Escape);
        QTRY_VERIFY(!f.sheet());
        SettingFixture::tap(page->tile(QStringLiteral("settingCancelAccount")));
        QTRY_VERIFY(f.inSheet(QStringLiteral("cancelAccountContinue")));
        // Sent to the sheet itself, as the first step has no text field to type in.
        QTest::keyClick(f.sheet(), Qt::Key_Escape);
        QTRY_VERIFY(!f.sheet());
        QCOMPARE(f.service->countOf(QStringLiteral("cancel")), 0);
        QVERIFY(!page->isClosed());
    }

    // Holds the server's answer back to see the submitting state, then releases it and checks what
    // a successful deletion leaves: one toast, the two bus events in order, and no token, user id
    // or user name.
    void deletingSignsOutAndClosesThePage()
    {
        SettingFixture f;
        SettingPage *page = f.open();
        // The page may be deleted once it closes, so it is watched through a guarded pointer;
        // either a null guard or a closed page will do.
        QPointer<SettingPage> guard(page);
        TestService::Reply held = TestService::envelope(QJsonValue::Null);
        held.hold = true;
        f.service->script(QStringLiteral("cancel"), held);
        f.confirmDeletion(page);
        // From here the request has reached the service and waits there, so the submitting panel
        // cannot vanish before it is looked at.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QTRY_VERIFY(f.sheet());
        QCOMPARE(f.sheet()->panel()->objectName(), QStringLiteral("cancelAccountSubmitting"));
        f.service->releaseHeld();
        QTRY_VERIFY(!guard || guard->isClosed());
        QCOMPARE(f.overlay->events.filter(QStringLiteral("success:")), QStringList{QStringLiteral("success:注销成功")});
        // The cancel event must come directly after the toast: with the toast at index 3, for
        // example, the event has to be at index 4.
        QCOMPARE(f.overlay->events.indexOf(QStringLiteral("success:注销成功")) + 1,
                 f.overlay->events.indexOf(Events::onCancel));
        QCOMPARE(f.events, (QStringList{Events::onCancel, Events::onLogout}));
        QVERIFY(f.token().isEmpty());
        QVERIFY(f.storage->getString(FramePrefs::userId).isEmpty());
        QVERIFY(f.storage->getString(FramePrefs::userName).isEmpty());
        QVERIFY(!f.sheet());
    }

    void aFailedDeletionKeepsEverything()
    {
        SettingFixture f;
        SettingPage *page = f.open();
        // Read before the attempt, so the check afterwards is that the token is unchanged and not
        // just present.
        const QString token = f.token();
        f.service->script(QStringLiteral("cancel"), TestService::raw(500, "busy"));
        f.confirmDeletion(page);
        // The user gets one general message; the body of the reply, busy, is not shown.
        QTRY_COMPARE(f.overlay->errors(), QStringList{QStringLiteral("网络异常，请稍后重试")});
        QTRY_VERIFY(!f.sheet());
        QVERIFY(!page->isClosed());
        QCOMPARE(f.token(), token);
        QVERIFY(f.events.isEmpty());
    }

    // Once sent, the deletion no longer depends on the page. The page is closed while the reply is
    // held, and the sign-out must still follow when it arrives, with the dialog gone and no error
    // shown.
    void aDeletionAnsweredAfterThePageClosedStillSignsOut()
    {
        SettingFixture f;
        SettingPage *page = f.open();
        QPointer<SettingPage> guard(page);
        TestService::Reply held = TestService::envelope(QJsonValue::Null);
        held.hold = true;
        f.service->script(QStringLiteral("cancel"), held);
        f.confirmDeletion(page);
        QTRY_COMPARE(f.service->heldCount(), 1);
        page->close();
        QTRY_VERIFY(!guard || guard->isClosed());
        f.service->releaseHeld();
        QTRY_COMPARE(f.events, (QStringList{Events::onCancel, Events::onLogout}));
        QVERIFY(f.token().isEmpty());
        QTRY_VERIFY(!f.sheet());
        QVERIFY(f.overlay->errors().isEmpty());
    }

    void exportingHandsTheFileToTheShareService()
    {
        SettingFixture f;
        SettingPage *page = f.open();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("mine.json"));
        // Both answers are queued before the export starts, because the await below does not
        // return until the export has been through its dialogs.
        AppDialog::setNextAnswerForTesting(true);
        PersonalDataSaveDialog::setNextAnswerForTesting(path);
        TestEnv::await(page->exportPersonalData());

        const QList<AppDialogRequest> asked = AppDialog::shownForTesting();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].title, QStringLiteral("导出个人信息"));
        // The text is optional; an unset one reads as empty and fails the comparison.
        QCOMPARE(asked[0].confirmText.value_or(QString()), QStringLiteral("生成文件"));
        QCOMPARE(int(asked[0].type), int(AppDialogType::info));
        const QString name = QStringLiteral("personal_data_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                             + QStringLiteral(".json");
        // The dated name is only what the save dialog proposes. The answer queued above is a
        // different path, which keeps the two apart in the checks that follow.
        QCOMPARE(PersonalDataSaveDialog::shownForTesting(), QStringList{name});
        // Where the file went ends the export, with a way to its folder.
        QCOMPARE(f.overlay->events, (QStringList{QStringLiteral("loading:正在生成个人信息文件..."), QStringLiteral("dismiss"),
                                                 QStringLiteral("toast:个人信息文件已生成\n已保存到：") + path
                                                     + QStringLiteral("|打开文件夹")}));
        QCOMPARE(f.share->calls.size(), 1);
        QCOMPARE(f.share->calls[0].files, QStringList{path});
        // The share text is the proposed name, even though the file was saved as mine.json.
        QCOMPARE(f.share->calls[0].text, name);
        const QSizeF window = f.navigator->windowSize();
        // A 2 × 2 square at the middle of the window's bottom edge: for a window of 400 × 800 it
        // is at x 199, y 798.
        QCOMPARE(f.share->calls[0].anchor, QRectF(window.width() / 2 - 1, window.height() - 2, 2, 2));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Read back from disk, so the test covers the file itself and not only the path handed on.
        QVERIFY(written.readAll().contains("\"localAppData\""));
    }

    // Four ways an export can end early, in the order it goes through its steps, on one page. The
    // overlay's errors add up across them, so the counts in the later checks include the earlier
    // ones.
    void exportFailuresAndRefusals()
    {
        SettingFixture f;
        SettingPage *page = f.open();
        // Cancelled at the question: nothing is asked of the server.
        AppDialog::setNextAnswerForTesting(false);
        TestEnv::await(page->exportPersonalData());
        QCOMPARE(f.service->countOf(QStringLiteral("user/exportPersonalData")), 0);
        // Cancelled at the save dialog: quietly nothing.
        AppDialog::setNextAnswerForTesting(true);
        // No value stands for a save dialog closed without a choice.
        PersonalDataSaveDialog::setNextAnswerForTesting(std::nullopt);
        TestEnv::await(page->exportPersonalData());
        QVERIFY(f.share->calls.isEmpty());
        QVERIFY(f.overlay->errors().isEmpty());
        QVERIFY(f.overlay->events.filter(QStringLiteral("已保存到")).isEmpty());
        // A failed call.
        f.service->script(QStringLiteral("user/exportPersonalData"), TestService::raw(500, "oops"));
        AppDialog::setNextAnswerForTesting(true);
        TestEnv::await(page->exportPersonalData());
        QCOMPARE(f.overlay->errors(), QStringList{QStringLiteral("导出失败，请稍后重试")});
        // A share that fails.
        QTemporaryDir folder;
        // The reason given by the share service does not reach the user, who sees the same message
        // as after a failed call.
        f.share->failure = QStringLiteral("no sharing here");
        AppDialog::setNextAnswerForTesting(true);
        PersonalDataSaveDialog::setNextAnswerForTesting(folder.filePath(QStringLiteral("x.json")));
        TestEnv::await(page->exportPersonalData());
        // One from the failed call before and one from this share.
        QCOMPARE(f.overlay->errors().size(), 2);
        QCOMPARE(f.overlay->errors().constLast(), QStringLiteral("导出失败，请稍后重试"));
    }

    void anExportStopsWithItsPage()
    {
        SettingFixture f;
        SettingPage *page = f.open();
        // A complete, valid reply, so that the closed page is the only thing that can stop the
        // export.
        TestService::Reply held = TestService::raw(200, f.account->personalDataReply(f.token()),
                                                   "application/json");
        held.hold = true;
        f.service->script(QStringLiteral("user/exportPersonalData"), held);
        AppDialog::setNextAnswerForTesting(true);
        // An answer is ready in case the save dialog is reached after all; the empty list of shown
        // dialogs below proves it was not.
        PersonalDataSaveDialog::setNextAnswerForTesting(QStringLiteral("/nonexistent/never.json"));
        // Started but not awaited: the coroutine runs up to the held request and hands control
        // back, which lets the test close the page in between.
        QCoro::Task<void> running = page->exportPersonalData();
        QTRY_COMPARE(f.service->heldCount(), 1);
        page->close();
        f.service->releaseHeld();
        // Run to its end before the checks, so nothing can still happen after them and the
        // coroutine does not outlive the fixture.
        TestEnv::await(std::move(running));
        QVERIFY(PersonalDataSaveDialog::shownForTesting().isEmpty());
        QVERIFY(f.share->calls.isEmpty());
        QVERIFY(f.overlay->events.filter(QStringLiteral("已保存到")).isEmpty());
        QVERIFY(f.overlay->errors().isEmpty());
    }
};

KESTROVA_TEST_MAIN(TestSettingPage)
#include "tst_setting_page.moc"
