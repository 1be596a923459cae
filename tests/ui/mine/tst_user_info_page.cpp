// The user information page against the test service: what it shows, the nickname dialog,
// the avatar through the media picker, the WeChat unbinding and the sign-out.
#include "test_registry.h"
#include "account_fixture.h"
#include "bus_recorder.h"
#include "core/app/flavor.h"
#include "core/app/mine_prefs.h"
#include "core/eventbus/event_names.h"
#include "core/eventbus/events.h"
#include "core/http/upload/media_upload_client.h"
#include "core/service/ai_schedule_chat_history_store.h"
#include "tab_ring_walk.h"
#include "ui/app/focus_visibility.h"
#include "ui/mine/nickname_dialog.h"
#include "ui/mine/user_info_page.h"
#include "ui/mine/user_info_row.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/tap_area.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// One path for scripting the upload's reply and for counting its requests, so both speak of the
// same call.
const QString avatarPath = QStringLiteral("user/uploadAvatar");

// Gives an encoded PNG of one flat colour at the size asked for. The picture is written through
// the buffer straight into bytes, so no file is needed until a test wants one on disk.
QByteArray userInfoTestPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x66, 0x99));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void userInfoTestClick(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}
} // namespace

// Each test runs on its own fixture and freshly opened page, both made in init(). The tests act
// through the page's widgets or the controller, then compare three sides: what the page shows,
// what the service received or keeps, and what the local store holds.
class TestUserInfoPage : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountFixture> f;
    // A guarded pointer, because signing out deletes the page while the test still runs: it turns
    // null then, and logoutEndsTheSessionEverywhere() waits for exactly that.
    QPointer<UserInfoPage> page;
    // Lives as long as the test object, so the files of several tests and data rows share it. A
    // name used again, such as a.png, is overwritten.
    QTemporaryDir files;

    // Returns the full path of the written file, or an empty string when it cannot be opened. The
    // content is on disk by the time the caller has the path, since leaving the function closes
    // the file.
    QString file(const QString &name, const QByteArray &content)
    {
        QFile out(files.filePath(name));
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write(content);
        return out.fileName();
    }
    // What the overlay told so far, in order, as "kind:text" such as "success:头像更新成功", or a bare
    // "dismiss".
    QStringList events() const { return f->overlay->events; }

private Q_SLOTS:
    void init()
    {
        // A failed init skips cleanup: the last fixture goes before the next one registers its
        // services, or its end would remove the new ones.
        f.reset();
        f = std::make_unique<AccountFixture>();
        // Dropped before the page opens, so that a test may rely on the first entry, or on an
        // empty log, being about its own actions.
        f->overlay->events.clear();
        page = f->openUserInfo<UserInfoPage>();
        QVERIFY(page);
        AppDialog::resetForTesting();
        NicknameDialog::resetForTesting();
    }
    void cleanup()
    {
        // The limits and the two dialogs' test state are static and outlive the fixture; left as
        // they are, they would leak into the next test.
        MineLogic::setAvatarUploadLimitsForTesting(MediaUploadClient::defaultLimits);
        AppDialog::resetForTesting();
        NicknameDialog::resetForTesting();
        f.reset();
    }

    void showsTheAccount()
    {
        // The picture arrives some time after the page opens, so this is waited for. The initial
        // is kept beside it: "林", the first character of 林晓舟.
        QTRY_VERIFY(page->avatar()->hasImage());
        QCOMPARE(page->avatar()->initial(), QStringLiteral("林"));
        QCOMPARE(page->nameLabel()->text(), QStringLiteral("林晓舟"));
        QCOMPARE(page->nicknameRow()->shownValue(), QStringLiteral("林晓舟"));
        // Built in local time from the fake's own date, so the expected day holds in whatever time
        // zone the test runs.
        const QString registered = QDateTime::fromMSecsSinceEpoch(FakeDeviceApi::accountCreateDate).toString(u"yyyy-MM-dd");
        QCOMPARE(page->registerRow()->shownValue(), registered);
        QVERIFY(page->logoutButton()->isVisible());
        // In the global flavour these two accessors give null, so the test must return before the
        // checks below use them.
        if (Flavor::isGlobal()) {
            QVERIFY(!page->mobileRow() && !page->wechatRow());
            return;
        }
        QCOMPARE(page->mobileRow()->shownValue(), QStringLiteral("138****5678"));
        QCOMPARE(page->wechatChip()->text(), QStringLiteral("解绑"));
        QVERIFY(page->wechatChip()->isVisible());
    }

    // Only a value of eleven characters is masked, keeping the first three and the last four:
    // 13812345678 becomes 138****5678. Ten or twelve digits pass through unchanged, and so does
    // the text shown for an unbound number.
    void formatters()
    {
        QCOMPARE(UserInfoPage::maskPhone(QStringLiteral("13812345678")), QStringLiteral("138****5678"));
        QCOMPARE(UserInfoPage::maskPhone(QStringLiteral("1381234567")), QStringLiteral("1381234567"));
        QCOMPARE(UserInfoPage::maskPhone(QStringLiteral("138123456789")), QStringLiteral("138123456789"));
        QCOMPARE(UserInfoPage::maskPhone(QStringLiteral("未绑定")), QStringLiteral("未绑定"));
        // Zero means no date and gives an empty text here; the dash seen on the page is put in by
        // the row, not by this formatter.
        QCOMPARE(UserInfoPage::formatCreateDate(0), QString());
        // One minute before local midnight: formatted in UTC instead, this would read 2024-03-06
        // on a machine west of Greenwich.
        QCOMPARE(UserInfoPage::formatCreateDate(QDateTime(QDate(2024, 3, 5), QTime(23, 59)).toMSecsSinceEpoch()),
                 QStringLiteral("2024-03-05"));
        QCOMPARE(UserInfoPage::initialOf(QString()), QStringLiteral("?"));
        QCOMPARE(UserInfoPage::initialOf(QStringLiteral("emily")), QStringLiteral("E"));
    }

    // An account without a name, number or registration date.
    void emptyValuesShowTheirStandIns()
    {
        // A reference into the account the service keeps: the edits below show on the page only
        // after getUserInfo() has read it again.
        QJsonObject &stored = f->account->data().account;
        stored.insert(QStringLiteral("username"), QString());
        stored.insert(QStringLiteral("mobile"), QString());
        stored.insert(QStringLiteral("avatar"), QString());
        stored.remove(QStringLiteral("createDate"));
        // The date is also kept in local storage. It is zeroed there too, so that neither the
        // reply nor the store holds one.
        TestEnv::await(f->storage->setInt(FramePrefs::createDate, 0));
        TestEnv::await(f->logic()->getUserInfo());
        QCOMPARE(page->avatar()->initial(), QStringLiteral("?"));
        QCOMPARE(page->nicknameRow()->shownValue(), QStringLiteral("-"));
        QCOMPARE(page->registerRow()->shownValue(), QStringLiteral("-"));
        if (!Flavor::isGlobal())
            QCOMPARE(page->mobileRow()->shownValue(), QStringLiteral("未绑定"));
    }

    // Signed out elsewhere while the page is open: the signed-out values, no sign-out button.
    void signedOutShowsTheSignInText()
    {
        // Only the event is sent; the token and the stored values are left alone. The checks do
        // not wait, so the page has to follow within the emit itself.
        EventBus::bus().emit(Events::onLogout);
        QCOMPARE(page->nicknameRow()->shownValue(), QStringLiteral("注册/登录"));
        // The initial is taken from the sign-in text now shown as the name, 注册/登录, and not from
        // the "?" used for an empty name.
        QCOMPARE(page->avatar()->initial(), QStringLiteral("注"));
        QVERIFY(!page->logoutButton()->isVisible());
        if (!Flavor::isGlobal())
            QCOMPARE(page->mobileRow()->shownValue(), QStringLiteral("未绑定"));
        // The rows still work.
        QTest::mouseClick(page->nicknameRow(), Qt::LeftButton);
        QTRY_VERIFY(f->sheet());
    }

    void nicknameIsTrimmedSentAndShownOnTheTab()
    {
        userInfoTestClick(page->nicknameRow());
        QTRY_VERIFY(f->sheet());
        auto *field = f->inSheet<QLineEdit>(QStringLiteral("nicknameDialogField"));
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("林晓舟"));
        QCOMPARE(field->maxLength(), 20);
        // The counter starts from the name already in the field: three characters of the twenty
        // allowed.
        QCOMPARE(f->labelInSheet(QStringLiteral("nicknameDialogCounter")), QStringLiteral("3/20"));

        // Blank: the dialog stays and nothing is sent.
        field->setText(QStringLiteral("   "));
        userInfoTestClick(f->inSheet(QStringLiteral("nicknameDialogOk")));
        // That nothing happens cannot be waited for, so a fixed pause gives a request sent by
        // mistake the time to reach the service before it is counted.
        QTest::qWait(50);
        QVERIFY(f->sheet());
        QCOMPARE(f->service->countOf(QStringLiteral("user/updateUsername")), 0);

        field->setText(QStringLiteral("  晓舟老师 "));
        // Return in the field submits just as the OK button does, and the blanks around the name
        // are cut off before it is sent.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!f->sheet());
        QTRY_VERIFY(events().contains(QStringLiteral("success:昵称修改成功")));
        // The whole body is compared, so the trimmed name has to be its only field.
        QCOMPARE(f->service->lastBody(QStringLiteral("user/updateUsername")),
                 QJsonObject({{QStringLiteral("username"), QStringLiteral("晓舟老师")}}));
        QCOMPARE(page->nicknameRow()->shownValue(), QStringLiteral("晓舟老师"));
        // The tab behind the page shows the new name without a read of its own, and the store
        // keeps it as well.
        QCOMPARE(f->tab->profileRow()->displayName(), QStringLiteral("晓舟老师"));
        QCOMPARE(f->storage->getString(FramePrefs::userName), QStringLiteral("晓舟老师"));
        // Read back from the service.
        TestEnv::await(f->logic()->getUserInfo());
        QCOMPARE(page->nicknameRow()->shownValue(), QStringLiteral("晓舟老师"));
    }

    void blankNameSentToTheControllerIsRefused()
    {
        // Goes past the dialog, which already stops blank names, to check that the controller
        // refuses them by itself: it returns false, shows the error and sends nothing. The tab
        // character makes sure that more than spaces count as blank.
        QVERIFY(!TestEnv::await(f->logic()->updateUsername(QStringLiteral(" \t "))));
        QCOMPARE(f->overlay->errors(), QStringList{QStringLiteral("昵称不能为空")});
        QCOMPARE(f->service->countOf(QStringLiteral("user/updateUsername")), 0);
    }

    void avatarIsCroppedAndUploaded()
    {
        // A 4:3 picture on purpose: 1200 by 900 has to arrive as 512 by 512, which neither the
        // untouched file nor a scaling that keeps its proportions would give.
        f->picker->paths.enqueue(file(QStringLiteral("photo.png"), userInfoTestPng(1200, 900)));
        userInfoTestClick(page->avatarButton());
        QTRY_VERIFY(events().contains(QStringLiteral("success:头像更新成功")));
        QCOMPARE(events().first(), QStringLiteral("loading:上传中"));
        QCOMPARE(f->picker->asked.first().maxBytes, MediaPicker::defaultMaxImageBytes);

        const TestService::Request sent = f->service->requestsTo(avatarPath).first();
        // Read from the request as it reached the service: the upload carries the session token
        // but no device header, and its body names neither a file nor the generic binary type.
        QCOMPARE(sent.header(QStringLiteral("token")), f->token());
        QVERIFY(!sent.hasHeader(QStringLiteral("deviceId")));
        QVERIFY(!sent.body.contains("filename"));
        QVERIFY(!sent.body.contains("application/octet-stream"));
        // Decoded from the bytes the service kept, so the size is that of the picture sent and not
        // of the one picked. Bytes that cannot be decoded give an empty image and fail the next
        // check.
        const QImage uploaded = QImage::fromData(f->account->data().uploadedAvatar, "JPG");
        QCOMPARE(uploaded.size(), QSize(512, 512));
        QCOMPARE(f->logic()->avatarUrl(), f->account->data().account.value(QStringLiteral("avatar")).toString());
        QTRY_VERIFY(page->avatar()->hasImage());
        // Kept for the screens that read the account (the timetable's drawer), and said at once.
        QCOMPARE(f->storage->getString(MinePrefs::userAvatar), f->logic()->avatarUrl());
    }

    // Each failure shows "头像上传失败" and keeps the avatar.
    void avatarFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        // An invalid QVariant means that no reply is scripted, as for the row whose file is
        // refused before anything is sent.
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("sent");
        const QByteArray picture = userInfoTestPng(40, 40);
        // The test writes it as a.png, so the name alone would let it through; the content has to
        // be what refuses it.
        QTest::newRow("not a picture") << QByteArray("just some text, named .png") << QVariant() << false;
        // A successful envelope is not enough: without the avatarUrl field the upload counts as
        // failed.
        QTest::newRow("200, code 0, no avatarUrl")
            << picture << QVariant::fromValue(TestService::envelope(QJsonObject{{QStringLiteral("url"), QStringLiteral("x")}})) << true;
        QTest::newRow("HTTP 500") << picture << QVariant::fromValue(TestService::raw(500, "down")) << true;
        QTest::newRow("code 1") << picture << QVariant::fromValue(TestService::failure(1, QStringLiteral("不行"))) << true;
        // This reply would be a success if it were accepted. It is held and not released, so only
        // the time limit can end the attempt, and "late" must not become the avatar.
        TestService::Reply slow = TestService::envelope(QJsonObject{{QStringLiteral("avatarUrl"), QStringLiteral("late")}});
        slow.hold = true;
        QTest::newRow("stalled past the limit") << picture << QVariant::fromValue(slow) << true;
    }
    void avatarFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QVariant, reply);
        QFETCH(bool, sent);
        // Set before the attempt so that the held reply runs into these limits rather than the
        // default ones, which cleanup() puts back.
        MineLogic::setAvatarUploadLimitsForTesting({500, 500, 500, true});
        const QString before = f->logic()->avatarUrl();
        if (reply.isValid())
            f->service->script(avatarPath, reply.value<TestService::Reply>());
        f->picker->paths.enqueue(file(QStringLiteral("a.png"), content));
        QVERIFY(!TestEnv::await(f->logic()->pickAndUploadAvatar()));
        QCOMPARE(f->overlay->errors(), QStringList{QStringLiteral("头像上传失败")});
        QCOMPARE(f->service->countOf(avatarPath), sent ? 1 : 0);
        QCOMPARE(f->logic()->avatarUrl(), before);
        // The overlay never outlives the attempt.
        QCOMPARE(events().count(QStringLiteral("dismiss")), f->overlay->loadings());
    }

    void avatarLimitsAndCancelling()
    {
        // Cancelled: nothing at all.
        QVERIFY(!TestEnv::await(f->logic()->pickAndUploadAvatar()));
        // With no path queued the picker has nothing to return, which stands for the user backing
        // out. Unlike the failures below, this shows no error.
        QVERIFY(events().isEmpty());
        // Over the size cap: refused unread.
        QByteArray big = userInfoTestPng(10, 10);
        // Still begins as a valid 10 by 10 PNG, so only its size can be the reason for refusal:
        // the zeros alone equal the cap, and the picture's own bytes take it over.
        big.append(QByteArray(MediaPicker::defaultMaxImageBytes, '\0'));
        f->picker->paths.enqueue(file(QStringLiteral("big.png"), big));
        QVERIFY(!TestEnv::await(f->logic()->pickAndUploadAvatar()));
        QCOMPARE(f->overlay->errors(), QStringList{QStringLiteral("头像上传失败")});
        QCOMPARE(f->service->countOf(avatarPath), 0);
        // No session token: no header at all.
        f->setToken(QString());
        f->picker->paths.enqueue(file(QStringLiteral("small.png"), userInfoTestPng(20, 20)));
        TestEnv::await(f->logic()->pickAndUploadAvatar());
        // One request in the whole test: the cancelled and the oversized attempt sent none. The
        // result of this last attempt is left unchecked, as only its headers matter here.
        QCOMPARE(f->service->countOf(avatarPath), 1);
        QVERIFY(!f->service->requestsTo(avatarPath).first().hasHeader(QStringLiteral("token")));
    }

    void unbindingAsksFirst()
    {
        if (Flavor::isGlobal())
            QSKIP("no WeChat row in the global flavour");
        // Prepares the answer to the next question, so the dialog is recorded without a click on
        // its buttons. It is set again before the second click below.
        AppDialog::setNextAnswerForTesting(false);
        userInfoTestClick(page->wechatChip());
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 1);
        const AppDialogRequest asked = AppDialog::shownForTesting().first();
        QCOMPARE(asked.type, AppDialogType::danger);
        QCOMPARE(asked.title, QStringLiteral("解绑微信"));
        QCOMPARE(asked.content, QStringLiteral("解绑后将无法使用微信登录，确定要解绑吗？"));
        QCOMPARE(asked.confirmText, QStringLiteral("确定解绑"));
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(QStringLiteral("user/unbindWeChat")), 0);

        AppDialog::setNextAnswerForTesting(true);
        userInfoTestClick(page->wechatChip());
        QTRY_VERIFY(events().contains(QStringLiteral("success:已解绑微信")));
        // The service drops the account's openId on unbinding; the chip's text follows from
        // whether that field is there.
        QVERIFY(!f->account->data().account.contains(u"openId"));
        // The binding as the service keeps it, also when read back.
        QVERIFY(f->logic()->wechatUnbound());
        QCOMPARE(page->wechatChip()->text(), QStringLiteral("去绑定"));
        TestEnv::await(f->logic()->getUserInfo());
        QCOMPARE(page->wechatChip()->text(), QStringLiteral("去绑定"));
        // Bound again at the service alone. After the next read the chip offers unbinding once
        // more, so the earlier unbinding is not remembered against the service's answer.
        f->account->data().account.insert(QStringLiteral("openId"), QStringLiteral("wx-openid-10001"));
        TestEnv::await(f->logic()->getUserInfo());
        QCOMPARE(page->wechatChip()->text(), QStringLiteral("解绑"));
    }

    // Every stop Tab reaches on the page shows the theme's ring, in both looks; the WeChat
    // chip among them.
    void everyTabStopShowsTheRing_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void everyTabStopShowsTheRing()
    {
        QFETCH(bool, dark);
        // The look is chosen when the fixture is built, so the one made by init() is replaced. It
        // goes first, for the reason given there.
        f.reset();
        f = std::make_unique<AccountFixture>(dark);
        page = f->openUserInfo<UserInfoPage>();
        QVERIFY(page);
        FocusVisibility::install(*qApp);
        // Keyboard focus moves only within the active window, so the walk waits for that and then
        // for the rows to be laid out.
        QApplication::setActiveWindow(&f->window);
        QVERIFY(QTest::qWaitForWindowActive(&f->window));
        QTRY_VERIFY(page->registerRow()->height() > 0);
        const TabRingWalk walk = TabRingWalk::run(&f->window, 16);
        // Put back before the checks, because a failed one returns at once and would leave the
        // dark look to the tests after it.
        AppTheme::apply(*qApp, false);
        QVERIFY2(walk.ringless.isEmpty(),
                 qPrintable(walk.ringless.join(u", ") + QStringLiteral(" of ") + walk.seen.join(u", ")));
        // A walk that reached nothing would have no stop without a ring and would pass the check
        // above; finding the chip shows that it got there.
        if (!Flavor::isGlobal())
            QVERIFY2(walk.seen.contains(QStringLiteral("QPushButton userInfoWechatChip")),
                     qPrintable(walk.seen.join(u", ")));
    }

    void logoutEndsTheSessionEverywhere()
    {
        // Read before signing out, as the local copy is cleared by then; the service is later
        // asked for the session under this token.
        const QString token = f->token();
        const QString history = AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("10001");
        // The history is written first so that its removal can be seen: a key that was not there
        // would pass the last check as well.
        TestEnv::await(f->storage->setString(history, QStringLiteral("[]")));
        QList<UserStatusEvent> logouts;
        BusRecorder<UserStatusEvent> recorder(Events::onLogout, logouts);
        AppDialog::setNextAnswerForTesting(true);
        userInfoTestClick(page->logoutButton());
        QTRY_VERIFY(!page);
        const AppDialogRequest asked = AppDialog::shownForTesting().first();
        QCOMPARE(asked.content, QStringLiteral("确定要退出登录吗?"));
        QCOMPARE(asked.type, AppDialogType::confirm);
        // Exactly one event, so the screens that listen are not told twice of one sign-out.
        QCOMPARE(logouts.size(), 1);
        QVERIFY(!f->api->sessionOf(token));
        QCOMPARE(f->token(), QString());
        QCOMPARE(f->storage->getString(FramePrefs::userId), QString());
        QCOMPARE(f->storage->getString(FramePrefs::userName), QString());
        QVERIFY(!f->storage->containsKey(history));
        QCOMPARE(f->route(), RouteGet::homePage);
        QVERIFY(!f->logic()->loggedIn());
        // The tab outlives the closed page and has to fall back to the sign-in text as well.
        QCOMPARE(f->tab->profileRow()->displayName(), QStringLiteral("注册/登录"));
    }

    // Enter on the question keeps the session: its safe button is the default one.
    void enterOnTheSignOutQuestionKeepsTheSession()
    {
        const QString token = f->token();
        // No answer is prepared here, so the real dialog opens and takes the key press.
        userInfoTestClick(page->logoutButton());
        QTRY_VERIFY(f->inSheet(QStringLiteral("appDialogCancel")));
        // The key goes to whichever widget has the focus, so it must wait until the cancel button
        // has it.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->inSheet(QStringLiteral("appDialogCancel"))));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!f->inSheet(QStringLiteral("appDialogCancel")));
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(QStringLiteral("logout")), 0);
        QCOMPARE(f->token(), token);
        QVERIFY(page && !page->isClosed());
    }

    // Cancelled, refused by the server, or not cleared here: still signed in, the page stays.
    void logoutThatDoesNotHappen()
    {
        const QString token = f->token();
        QList<UserStatusEvent> logouts;
        // Records through all three attempts; the last check of the test holds for each of them.
        BusRecorder<UserStatusEvent> recorder(Events::onLogout, logouts);
        AppDialog::setNextAnswerForTesting(false);
        TestEnv::await(f->logic()->logout());
        QCOMPARE(f->service->countOf(QStringLiteral("logout")), 0);

        // A proper reply whose data is false: the service declines, so the session stays, and no
        // error is shown.
        f->service->script(QStringLiteral("logout"), TestService::envelope(false));
        AppDialog::setNextAnswerForTesting(true);
        userInfoTestClick(page->logoutButton());
        QTRY_COMPARE(f->service->countOf(QStringLiteral("logout")), 1);
        QTest::qWait(50);
        QVERIFY(page && !page->isClosed());
        QVERIFY(f->overlay->errors().isEmpty());
        QCOMPARE(f->token(), token);

        // The server lets the session go, but the token cannot be cleared here: the store is
        // gone by the time the reply arrives.
        TestService::Reply held = TestService::envelope(true);
        held.hold = true;
        f->service->script(QStringLiteral("logout"), held);
        // A second owner keeps the store alive while it is out of the locator, so that the same
        // one can be put back.
        auto storage = f->storage;
        AppDialog::setNextAnswerForTesting(true);
        // Started but not awaited yet: it runs up to the held reply, which leaves room to take the
        // store away in between.
        QCoro::Task<void> logout = f->logic()->logout();
        QTRY_COMPARE(f->service->heldCount(), 1);
        // Taken away only once the request is out, so that the step at the service succeeds and
        // the local clearing is what fails.
        ServiceLocator::instance().remove<StorageService>();
        f->service->releaseHeld();
        TestEnv::await(std::move(logout));
        // Back before the checks, since a failed one returns at once and would leave the fixture
        // to end without its store.
        ServiceLocator::instance().put<StorageService>(storage);
        QCOMPARE(f->overlay->errors(), QStringList{QStringLiteral("本地登录状态清理失败，请重试")});
        QVERIFY(f->logic()->loggedIn());
        QVERIFY(page && !page->isClosed());
        QCOMPARE(f->storage->getString(FramePrefs::userId), QStringLiteral("10001"));
        QVERIFY(logouts.isEmpty());
    }
};

KESTROVA_TEST_MAIN(TestUserInfoPage)
#include "tst_user_info_page.moc"
