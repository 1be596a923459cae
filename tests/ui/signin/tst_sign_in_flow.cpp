// SMS sign-in through the real pages against the test service: the agreement gate, the
// number page, the code page with its countdown, and what a sign-in leaves behind.
#include "test_registry.h"
#include "ui/web/web_engine_view.h"
#include "core/app/deployment_settings.h"
#include "core/app/flavor.h"
#include "core/app/link_opener.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "signin_fixture.h"
#include "ui/login/input_code_logic.h"
#include "ui/login/input_code_page.h"
#include "ui/login/new_login_page.h"
#include "core/service/desktop_google_sign_in.h"
#include "fake_google_identity.h"
#include "ui/widgets/verify_code_input.h"
#include "ui/web/web_view_page.h"
#include "core/app/constants.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QToolButton>

namespace {
// Answers every sign-in with one account, or with nothing (cancelled).
class ScriptedGoogle : public GoogleSignInProvider {
public:
    // The request is logged before the answer is given, as the scopes joined by commas, then a
    // bar, then the client id; the scopes email and profile give "email,profile|" plus the id. The
    // account goes out as const, so it is copied rather than moved, and a second call gets the
    // same answer.
    QCoro::Task<std::optional<GoogleAccount>> signIn(QStringList scopes, QString clientId) override
    {
        asked << scopes.join(QLatin1Char(',')) + QLatin1Char('|') + clientId;
        co_return std::as_const(account);
    }
    std::optional<GoogleAccount> account;
    QStringList asked;
};

// These strings are handed to the test service to count and look up requests, to script a reply
// and to hold one back, so they have to match the paths the application really calls.
const QString signInSendCodePath = QStringLiteral("verifyCode/sendCode");
const QString signInLoginPath = QStringLiteral("login");
// Eleven digits, the length at which the number page enables its button. The code page's subtitle
// shows the same number grouped as 138 1234 5678.
const QString mobile = QStringLiteral("13812345678");

// The number and code pages are reached from the china flavour's sign-in page only.
bool hasMobileMethod()
{
    return Flavor::isChina();
}
}

// Runs each case on a fresh fixture. A case starts the sign-in with startSignIn(), which leaves
// the task pending in signIn, drives the pages with the helpers below, and reads the outcome with
// signInResult(). The Google cases push a NewLoginPage themselves instead and take the outcome
// from its closed signal.
class TestSignInFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<SignInFixture> f;
    // An optional, so that one case can start a second sign-in after the first. The task is moved
    // out when its result is read: signInResult() is good for one call per startSignIn(), and
    // isReady() has to be asked before it.
    std::optional<QCoro::Task<bool>> signIn;
    int logins = 0;
    // Needed to take the listener off again in cleanup(): its callback captures this and counts
    // into logins, while the bus is shared and not part of the fixture.
    EventBus::ListenerId listener = 0;

    // Starts UserStateService::login(); its result is read with signInResult().
    void startSignIn()
    {
        // The coroutine begins to run as soon as it is called, up to its first wait, so the
        // sign-in page appears while the task stays unfinished. The route is polled because the
        // page may come up later than this call returns.
        signIn.emplace(locate<UserStateService>()->login());
        QTRY_COMPARE(f->route(), RouteGet::newLoginPage);
    }
    bool signInResult() { return TestEnv::await(std::move(*signIn)); }

    QString pageName() const
    {
        // Gives an empty name when there is no page, so the polling checks can call this between
        // two pages without touching a null pointer.
        return f->navigator->currentPage() ? f->navigator->currentPage()->objectName() : QString();
    }
    void openNumberPage()
    {
        // With the box ticked the tap goes straight to the number page; unticked, it would raise
        // the agreement sheet and the wait below would run out. The current page must be a sign-in
        // page that has the mobile button.
        f->onPage<QCheckBox>(QStringLiteral("loginAgreeCheck"))->setChecked(true);
        QTest::mouseClick(f->onPage<QPushButton>(QStringLiteral("loginMobileButton")), Qt::LeftButton);
        QTRY_COMPARE(pageName(), QStringLiteral("inputMobilePage"));
    }
    // From the sign-in page to the code page, with the first code sent.
    void openCodePage()
    {
        // Returns as soon as the code page is showing, which can be before its code request has
        // been answered. Cases that read the texted code or the toast wait for the request count
        // or the toast first.
        openNumberPage();
        QTest::keyClicks(f->onPage<QLineEdit>(QStringLiteral("inputMobileField")), mobile);
        QTest::mouseClick(f->onPage<QPushButton>(QStringLiteral("inputMobileGetCode")), Qt::LeftButton);
        QTRY_COMPARE(pageName(), QStringLiteral("inputCodePage"));
    }
    QPushButton *resend() const { return f->onPage<QPushButton>(QStringLiteral("inputCodeResend")); }
    InputCodeLogic *codeLogic() const
    {
        // Null when another page, or none, is in front, so call it only after openCodePage().
        auto *page = qobject_cast<InputCodePage *>(f->navigator->currentPage());
        return page ? page->logic() : nullptr;
    }
    void typeCode(const QString &code)
    {
        // Focus is set first because the field gives it up once a code is complete. With the sixth
        // digit the page sends the login request by itself; there is no button to press
        // afterwards.
        auto *cells = f->onPage<VerifyCodeInput>(QStringLiteral("inputCodeCells"));
        QVERIFY(cells);
        cells->field()->setFocus();
        QTest::keyClicks(cells->field(), code);
    }

private Q_SLOTS:
    // The legal pages open without their engine: the address is checked, nothing fetched.
    void initTestCase() { WebEngineView::setModuleForTesting(QStringLiteral("no-web-engine")); }
    void init()
    {
        // The fixture comes first and the counters are reset before the listener is added, so
        // logins holds just the events of this case.
        f = std::make_unique<SignInFixture>();
        logins = 0;
        listener = EventBus::bus().on(Events::onLogin, [this](const QVariant &) { ++logins; });
        // The interval is a static setting that outlives the fixture. The countdown cases shorten
        // it to 15 or 5 ms, and without this line the next case would inherit their pace.
        InputCodeLogic::setTickIntervalForTesting(1000);
    }
    void cleanup()
    {
        // The listener, the link handlers and the Google provider are registered outside the
        // fixture and must be taken back by hand. Some link handlers capture a list local to their
        // case, which is gone by now. This runs after a failed check too, so it belongs here and
        // not at the end of a case. The pending task is dropped before the fixture whose services
        // and pages it was started on.
        EventBus::bus().off(Events::onLogin, listener);
        LinkOpener::setHandlerForTesting({});
        LinkOpener::setSchemeHandlerQueryForTesting({});
        ServiceLocator::instance().remove<GoogleSignInProvider>();
        signIn.reset();
        f.reset();
    }

    void agreementGateGuardsTheMobileMethod()
    {
        if (!hasMobileMethod())
            QSKIP("the global flavour signs in with Google only");
        startSignIn();
        QVERIFY(!f->onPage(QStringLiteral("loginGoogleButton")));
        auto *box = f->onPage<QCheckBox>(QStringLiteral("loginAgreeCheck"));
        auto *mobileButton = f->onPage<QPushButton>(QStringLiteral("loginMobileButton"));

        // First tap, box unticked: the sheet asks, and declining leaves both the page and the box
        // as they were.
        QTest::mouseClick(mobileButton, Qt::LeftButton);
        QTRY_VERIFY(f->inSheet(QStringLiteral("loginDisagree")));
        QTest::mouseClick(f->inSheet(QStringLiteral("loginDisagree")), Qt::LeftButton);
        QTRY_VERIFY(!f->sheet());
        QCOMPARE(f->route(), RouteGet::newLoginPage);
        QVERIFY(!box->isChecked());

        // Second tap: agreeing in the sheet ticks the box and carries on to the number page
        // without a further tap on the method button. The sign-in page stays beneath it, so box
        // can still be read.
        QTest::mouseClick(mobileButton, Qt::LeftButton);
        QTRY_VERIFY(f->inSheet(QStringLiteral("loginAgree")));
        QTest::mouseClick(f->inSheet(QStringLiteral("loginAgree")), Qt::LeftButton);
        QTRY_COMPARE(pageName(), QStringLiteral("inputMobilePage"));
        QVERIFY(box->isChecked());

        // Backing out of the number page backs out of signing in.
        QTest::mouseClick(f->onPage<QPushButton>(QStringLiteral("appBarBack")), Qt::LeftButton);
        QCOMPARE(signInResult(), false);
        QCOMPARE(f->route(), RouteGet::homePage);
        // Opening the number page must not send a code; that request belongs to the code page.
        QCOMPARE(f->service->countOf(signInSendCodePath), 0);
    }

    void agreementLinksOpenTheLegalPages()
    {
        QList<QUrl> opened;
        // Catches any address that would be handed to the system. The list has to stay empty to
        // the end, since both links are meant to open a page of the application.
        LinkOpener::setHandlerForTesting([&opened](const QUrl &url) { opened << url; return true; });
        startSignIn();
        auto *box = f->onPage<QCheckBox>(QStringLiteral("loginAgreeCheck"));
        box->setChecked(true);
        // The label's signal is emitted directly with the link's target, which spares the case
        // from finding the pixels of a link inside the text.
        Q_EMIT f->onPage<QLabel>(QStringLiteral("loginAgreementText"))->linkActivated(QStringLiteral("privacy"));
        QTRY_COMPARE(pageName(), QStringLiteral("webViewPage"));
        QCOMPARE(f->onPage<QLabel>(QStringLiteral("appBarTitle"))->text(), QStringLiteral("隐私政策"));
        QCOMPARE(qobject_cast<WebViewPage *>(f->navigator->currentPage())->url(), Constants::getPrivacyAgreement());
        // The first legal page is left with Escape and the second with the back button, so both
        // ways back are covered. The tick must survive the round trip, or the user would be asked
        // again.
        QTest::keyClick(f->navigator->currentPage(), Qt::Key_Escape);
        QTRY_COMPARE(f->route(), RouteGet::newLoginPage);
        QVERIFY(box->isChecked());

        Q_EMIT f->onPage<QLabel>(QStringLiteral("loginAgreementText"))->linkActivated(QStringLiteral("service"));
        QTRY_COMPARE(pageName(), QStringLiteral("webViewPage"));
        QCOMPARE(f->onPage<QLabel>(QStringLiteral("appBarTitle"))->text(), QStringLiteral("用户协议"));
        QTest::mouseClick(f->onPage<QPushButton>(QStringLiteral("appBarBack")), Qt::LeftButton);
        QTRY_COMPARE(f->route(), RouteGet::newLoginPage);
        // Shown inside the application: no browser.
        QVERIFY(opened.isEmpty());
    }

    void numberPageWantsExactlyElevenCharacters()
    {
        if (!hasMobileMethod())
            QSKIP("the global flavour signs in with Google only");
        startSignIn();
        openNumberPage();
        auto *field = f->onPage<QLineEdit>(QStringLiteral("inputMobileField"));
        auto *getCode = f->onPage<QPushButton>(QStringLiteral("inputMobileGetCode"));
        QVERIFY(!getCode->isEnabled());
        // Ten digits keep the button disabled, the eleventh enables it, and Backspace disables it
        // again: the check follows each edit in both directions.
        QTest::keyClicks(field, QStringLiteral("1381234567"));
        QVERIFY(!getCode->isEnabled());
        QTest::keyClicks(field, QStringLiteral("8"));
        QVERIFY(getCode->isEnabled());
        QCOMPARE(f->onPage<QLabel>(QStringLiteral("inputMobileCounter"))->text(), QStringLiteral("11/11"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!getCode->isEnabled());

        // The clear icon empties the field; a pasted long text keeps its first 11 characters.
        QTest::mouseClick(field->findChild<QToolButton *>(), Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        // Fifteen characters are pasted; the trailing 9999 falls off and 13812345678 remains,
        // which is complete and enables the button.
        QApplication::clipboard()->setText(QStringLiteral("138123456789999"));
        field->paste();
        QCOMPARE(field->text(), QStringLiteral("13812345678"));
        QVERIFY(getCode->isEnabled());
    }

    void smsSignInSignsInAndClosesEachPageOnce()
    {
        if (!hasMobileMethod())
            QSKIP("the global flavour signs in with Google only");
        int afterLogin = 0;
        // Counts how often the hook runs, so a sign-in that finishes twice shows up as 2.
        locate<UserStateService>()->setAfterLoginHook([&afterLogin] { ++afterLogin; });
        QHash<QString, int> closes;
        QObject scope; // ends the counting with this test
        // Connected before the sign-in starts, so that the sign-in page is seen as well. A page
        // becomes current again when the one above it closes; the "counted" property keeps it from
        // being hooked a second time, which would make one close count as two. The name is copied
        // now, so the callback does not have to read it from a page that is closing.
        connect(f->navigator, &Navigator::currentRouteChanged, &scope, [&] {
            Page *page = f->navigator->currentPage();
            if (page && !page->property("counted").toBool()) {
                page->setProperty("counted", true);
                const QString name = page->objectName();
                connect(page, &Page::closed, &scope, [&closes, name] { ++closes[name]; });
            }
        });
        startSignIn();
        openCodePage();

        // The first code is asked for at once, without a tap.
        QTRY_COMPARE(f->service->countOf(signInSendCodePath), 1);
        QTRY_COMPARE(f->lastToast(), QStringLiteral("验证码已发送!"));
        QCOMPARE(f->onPage<QLabel>(QStringLiteral("inputCodePageSubtitle"))->text(),
                 QStringLiteral("验证码已发送至 138 1234 5678"));
        QVERIFY(!resend()->isEnabled());
        // The id of the latest text message. The login must send this id back, as it is what ties
        // the typed code to the code request.
        const QString requestId = f->sms->sent().constLast().requestId;

        typeCode(f->sms->lastCode());
        QCOMPARE(signInResult(), true);
        const QJsonObject body
            = f->service->requestsTo(signInLoginPath).constLast().json().toObject();
        // The login names the code request and the device but not the mobile number. The device
        // type and system are fixed values here, whatever platform runs the case.
        QCOMPARE(body.value(QStringLiteral("msgId")).toString(), requestId);
        QCOMPARE(body.value(QStringLiteral("deviceId")).toString(), DeviceUtil::deviceId());
        QCOMPARE(body.value(QStringLiteral("deviceType")).toString(), QStringLiteral("pc"));
        QCOMPARE(body.value(QStringLiteral("os")).toString(), QStringLiteral("windows"));
        QVERIFY(!body.contains(QStringLiteral("mobile")));

        QVERIFY(!f->token().isEmpty());
        QCOMPARE(f->storage->getInt(FramePrefs::createDate), FakeDeviceApi::accountCreateDate);
        QCOMPARE(f->lastToast(), QStringLiteral("登录成功!"));
        QCOMPARE(logins, 1);
        QCOMPARE(afterLogin, 1);
        QCOMPARE(f->route(), RouteGet::homePage);
        // A name that was never recorded reads as 0, so these checks catch a page that did not
        // close as well as one that closed twice.
        QCOMPARE(closes.value(QStringLiteral("inputCodePage")), 1);
        QCOMPARE(closes.value(QStringLiteral("inputMobilePage")), 1);
        QCOMPARE(closes.value(QStringLiteral("newLoginPage")), 1);
    }

    // No keyring: the session lives in memory only, which the tutor learns once, after signing in.
    void sessionThatCannotBeKeptIsToldOnce()
    {
        if (!hasMobileMethod())
            QSKIP("the global flavour signs in with Google only");
        // Makes the secure store refuse writes, which stands for a system without a keyring. It
        // has to be set before the sign-in tries to save the token.
        f->secureStore->failWrites = true;
        startSignIn();
        openCodePage();
        QTRY_COMPARE(f->service->countOf(signInSendCodePath), 1);
        typeCode(f->sms->lastCode());
        QTRY_VERIFY(f->inSheet(QStringLiteral("appDialogConfirm")));
        // The notice appears over the home page, after the sign-in pages have gone, and offers no
        // way to cancel. The sign-in's result is read once it has been confirmed.
        QCOMPARE(f->route(), RouteGet::homePage);
        QCOMPARE(f->labelInSheet(QStringLiteral("appDialogTitle")), QStringLiteral("提示"));
        QCOMPARE(f->labelInSheet(QStringLiteral("appDialogContent")),
                 QStringLiteral("系统没有可用的密钥环，登录状态无法安全保存，下次启动时需要重新登录。"));
        QVERIFY(!f->inSheet(QStringLiteral("appDialogCancel")));
        QTest::mouseClick(f->inSheet(QStringLiteral("appDialogConfirm")), Qt::LeftButton);
        QCOMPARE(signInResult(), true);
        // The token can be read for this run, yet neither the ordinary storage nor the secure
        // store holds it: a failed secure write must not fall back to saving it in the open.
        QVERIFY(!f->token().isEmpty());
        QVERIFY(!f->storage->containsKey(FramePrefs::userToken));
        QVERIFY(f->secureStore->entries.isEmpty());

        // Signed out and in again in the same run: nothing more to say.
        TestEnv::await(f->storage->remove(FramePrefs::userToken));
        startSignIn();
        openCodePage();
        // The service counts across the whole case, so the second sign-in's code request brings
        // the total to 2.
        QTRY_COMPARE(f->service->countOf(signInSendCodePath), 2);
        typeCode(f->sms->lastCode());
        // Waits for whichever comes first, the end of the sign-in or a dialog. Waiting for the end
        // alone would let a repeated notice run into the timeout instead of failing at the next
        // check.
        QTRY_VERIFY(signIn->isReady() || f->sheet());
        QVERIFY(!f->sheet());
        QCOMPARE(signInResult(), true);
        QVERIFY(!f->token().isEmpty());
    }

    void countdownEndsAndResendStartsAFreshOne()
    {
        if (!hasMobileMethod())
            QSKIP("the global flavour signs in with Google only");
        // At 15 ms a tick, 61 ticks take about 0.9 seconds instead of a minute, well inside the 5
        // second limit below.
        InputCodeLogic::setTickIntervalForTesting(15);
        startSignIn();
        openCodePage();
        InputCodeLogic *logic = codeLogic();
        QStringList labels;
        // Declared after labels and so destroyed before it: the connection ends while the list
        // that its callback writes to still exists.
        QObject scope;
        connect(logic, &InputCodeLogic::changed, &scope, [&] { labels << logic->resendLabel(); });
        QTRY_VERIFY_WITH_TIMEOUT(labels.contains(QStringLiteral("0S后可重新发送")) && resend()->isEnabled(), 5000);
        // The signal can report one label several times; only the first occurrence is kept. That
        // leaves one label from before the countdown at index 0 and sixty from 59 down to 0, 61 in
        // all. The plain label that returns at the end adds no entry of its own.
        labels.removeDuplicates();
        // 59 ... 0, then the plain label again on the 61st tick.
        QCOMPARE(labels.size(), 61);
        // The label for n seconds stands at index 60 - n: 59 at 1, 1 at 59 and 0 at 60.
        QCOMPARE(labels.at(1), QStringLiteral("59S后可重新发送"));
        QCOMPARE(labels.at(59), QStringLiteral("1S后可重新发送"));
        QCOMPARE(labels.at(60), QStringLiteral("0S后可重新发送"));
        QCOMPARE(resend()->text(), QStringLiteral("重新获取验证码"));

        // Emptied before the tap, so that the 59 found below can only come from the new countdown.
        labels.clear();
        QTest::mouseClick(resend(), Qt::LeftButton);
        QTRY_COMPARE(f->service->countOf(signInSendCodePath), 2);
        QTRY_VERIFY(labels.contains(QStringLiteral("59S后可重新发送")));
        // After a resend the page must hold the id of the newest message; keeping the first one
        // would pair the new code with the wrong request.
        QCOMPARE(logic->msgId(), f->sms->sent().constLast().requestId);
    }

    void failedCodeRequestLeavesResendEnabled_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        // The rows cover two rules. A message from the server is shown as it is, and a reply with
        // no message, or one that cannot be parsed, gets the general failure text. A missing code
        // must not pass for 0, the success value.
        QTest::newRow("server code") << 200 << QByteArray(R"({"code":1,"msg":"发送过于频繁"})")
                                     << QStringLiteral("发送过于频繁");
        QTest::newRow("no code, a message") << 200 << QByteArray(R"({"msg":"号码不可用"})")
                                            << QStringLiteral("号码不可用");
        QTest::newRow("no code, no message") << 200 << QByteArray(R"({"data":{}})")
                                             << QStringLiteral("验证码发送失败");
        // An empty toast column means that some toast must appear but its wording is not checked.
        QTest::newRow("http 500") << 500 << QByteArray("oops") << QString();
        QTest::newRow("HTML page") << 200 << QByteArray("<html><body>portal</body></html>")
                                   << QStringLiteral("验证码发送失败");
        QTest::newRow("empty body") << 200 << QByteArray() << QStringLiteral("验证码发送失败");
        // Begins like a success, with code 0, but breaks off before the JSON is complete, so it
        // has to count as a failure.
        QTest::newRow("cut-off body") << 200 << QByteArray(R"({"code":0,"data":{"requ)")
                                      << QStringLiteral("验证码发送失败");
    }
    void failedCodeRequestLeavesResendEnabled()
    {
        if (!hasMobileMethod())
            QSKIP("the global flavour signs in with Google only");
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        // Scripted before the sign-in starts, because the code page sends its request on opening
        // and there would be no moment to do it afterwards.
        f->service->script(signInSendCodePath, TestService::raw(status, reply, "application/json"));
        startSignIn();
        openCodePage();
        QTRY_COMPARE(f->service->countOf(signInSendCodePath), 1);
        QTRY_VERIFY(!f->lastToast().isEmpty());
        if (!toast.isEmpty())
            QCOMPARE(f->lastToast(), toast);
        // Looks through every toast so far, not just the last, so a success message that was shown
        // and then replaced is caught too.
        QVERIFY(!f->toasts.contains(QStringLiteral("验证码已发送!")));
        QVERIFY(resend()->isEnabled());
        QVERIFY(!codeLogic()->isCounting());

        // Without a code request that succeeded, the sign-in sends an empty request id.
        typeCode(QStringLiteral("123456"));
        QTRY_COMPARE(f->service->countOf(signInLoginPath), 1);
        const QJsonObject body
            = f->service->requestsTo(signInLoginPath).constLast().json().toObject();
        // A missing key would read as undefined, which does not equal a string value, so msgId
        // must be present in the body.
        QCOMPARE(body.value(QStringLiteral("msgId")), QJsonValue(QString()));
    }

    void wrongCodeKeepsThePageAndTheDigits()
    {
        if (!hasMobileMethod())
            QSKIP("the global flavour signs in with Google only");
        // Fixes the next code before it is sent, so that 111111 is certain to be wrong.
        f->sms->setNextCode(QStringLiteral("246810"));
        startSignIn();
        openCodePage();
        QTRY_COMPARE(f->lastToast(), QStringLiteral("验证码已发送!"));
        typeCode(QStringLiteral("111111"));
        auto *cells = f->onPage<VerifyCodeInput>(QStringLiteral("inputCodeCells"));
        // Checked without polling: the focus has to go with the sixth digit, before the server's
        // answer can bring it back.
        QVERIFY(!cells->field()->hasFocus()); // a complete code lets go of the keyboard
        QTRY_COMPARE(f->lastToast(), QStringLiteral("验证码错误或已过期"));
        QCOMPARE(pageName(), QStringLiteral("inputCodePage"));
        QCOMPARE(cells->code(), QStringLiteral("111111"));
        // The failure hands the keyboard back: Backspace and typing work at once.
        QTRY_VERIFY(cells->field()->hasFocus());
        // The key goes to whatever widget has the focus, not to the field by name, so this also
        // proves that a real key press would land in the cells.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QCOMPARE(cells->code(), QStringLiteral("11111"));
        QVERIFY(f->token().isEmpty());
        QCOMPARE(logins, 0);
    }

    void signInThatEndsAfterThePageClosedStillCounts()
    {
        if (!hasMobileMethod())
            QSKIP("the global flavour signs in with Google only");
        startSignIn();
        openCodePage();
        QTRY_COMPARE(f->lastToast(), QStringLiteral("验证码已发送!"));
        // Holds the login reply at the service. The request has arrived there while the client is
        // still waiting, which gives the case time to leave the page in between.
        f->api->holdNextReply(signInLoginPath);
        typeCode(f->sms->lastCode());
        QTRY_COMPARE(f->service->heldCount(), 1);
        f->overlayWidget->dismiss();
        QTest::mouseClick(f->onPage<QPushButton>(QStringLiteral("appBarBack")), Qt::LeftButton);
        // Leaving the code page ends the whole sign-in with false, although the login request is
        // still on its way.
        QCOMPARE(signInResult(), false);

        // The late reply is still carried through: the token and the creation date are stored and
        // the event is sent once. Only the success toast is left out, as the page that asked for
        // the sign-in has gone.
        f->service->releaseHeld();
        QTRY_COMPARE(logins, 1);
        QVERIFY(!f->token().isEmpty());
        QCOMPARE(f->storage->getInt(FramePrefs::createDate), FakeDeviceApi::accountCreateDate);
        QVERIFY(!f->toasts.contains(QStringLiteral("登录成功!")));
    }

    void eachFlavourShowsItsOwnMethod()
    {
        // Both flavours are built directly, without the navigator, so either build checks both
        // sets of buttons. The last part goes through login(), where the build's own flavour
        // decides.
        NewLoginPage china(AppFlavor::china);
        QVERIFY(china.findChild<QPushButton *>(QStringLiteral("loginMobileButton")));
        QVERIFY(!china.findChild<QPushButton *>(QStringLiteral("loginGoogleButton")));
        NewLoginPage global(AppFlavor::global);
        QVERIFY(!global.findChild<QPushButton *>(QStringLiteral("loginMobileButton")));
        QCOMPARE(global.findChild<QPushButton *>(QStringLiteral("loginGoogleButton"))->text(),
                 QStringLiteral("Sign in with Google"));
        // Signing in opens this build's page.
        startSignIn();
        QCOMPARE(bool(f->onPage(QStringLiteral("loginMobileButton"))), hasMobileMethod());
        QCOMPARE(bool(f->onPage(QStringLiteral("loginGoogleButton"))), !hasMobileMethod());
    }

    void googleSignIn_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("atDeviceLimit");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("signedIn");
        // At most one of the first three flags is set per row, so each row has a single reason to
        // fail; signedIn is the expected outcome.
        QTest::newRow("signed in") << false << false << false << true;
        QTest::newRow("cancelled at Google") << true << false << false << false;
        QTest::newRow("device limit declined") << false << true << false << false;
        QTest::newRow("refused by the server") << false << false << true << false;
    }
    void googleSignIn()
    {
        QFETCH(bool, cancelled);
        QFETCH(bool, atDeviceLimit);
        QFETCH(bool, refused);
        QFETCH(bool, signedIn);
        if (refused)
            f->service->script(QStringLiteral("googleLogin"), TestService::failure(1, QStringLiteral("账号已停用")));
        auto google = std::make_shared<ScriptedGoogle>();
        // Left without an account, the provider answers as a cancelled sign-in, and no login
        // request may reach the server.
        if (!cancelled)
            google->account = GoogleAccount{QStringLiteral("g-1"), QStringLiteral("Ada"), QStringLiteral("ada@example.com"),
                                            QStringLiteral("https://example.com/ada.png"), QStringLiteral("id-token")};
        ServiceLocator::instance().put<GoogleSignInProvider>(google);
        // One device allowed and one session already present: the sign-in would make it two, which
        // brings up the device limit sheet.
        if (atDeviceLimit) {
            f->api->setMaxDevices(1);
            f->api->addSession(QStringLiteral("演示手机"), QStringLiteral("ios"), 0);
        }
        // The page is built for the global flavour and pushed by hand, so these rows run in both
        // builds. Its outcome arrives with the closed signal and not through login().
        auto *page = new NewLoginPage(AppFlavor::global);
        // A marker that no close is expected to send. If it is still there at the end, the page
        // never closed; a close with any other value, even false, would replace it.
        QVariant result = QStringLiteral("open");
        QObject scope;
        connect(page, &Page::closed, &scope, [&result](const QVariant &value) { result = value; });
        f->navigator->pushPage(page);

        // No agreement gate in this flavour: the box stays unticked.
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("loginGoogleButton")), Qt::LeftButton);
        QTRY_COMPARE(google->asked.size(), 1);
        // Only the scopes are compared; the part after the bar is the client id, which depends on
        // the deployment.
        QVERIFY(google->asked.first().startsWith(QStringLiteral("email,profile|")));
        if (atDeviceLimit) {
            QTRY_VERIFY(f->inSheet(QStringLiteral("deviceLimitDecline")));
            QTest::mouseClick(f->inSheet(QStringLiteral("deviceLimitDecline")), Qt::LeftButton);
            QTRY_VERIFY(!f->sheet());
        }
        if (signedIn) {
            QTRY_COMPARE(result, QVariant(true));
            const QJsonObject body = f->service->requestsTo(QStringLiteral("googleLogin")).constLast().json().toObject();
            QCOMPARE(body.value(QStringLiteral("googleId")).toString(), QStringLiteral("g-1"));
            QCOMPARE(body.value(QStringLiteral("avatar")).toString(), QStringLiteral("https://example.com/ada.png"));
            QCOMPARE(body.value(QStringLiteral("idToken")).toString(), QStringLiteral("id-token"));
            QCOMPARE(f->lastToast(), QStringLiteral("登录成功!"));
            QCOMPARE(logins, 1);
            QTRY_COMPARE(f->storage->getInt(FramePrefs::createDate), FakeDeviceApi::accountCreateDate);
        } else {
            // Staying open gives no signal to wait for, so a late close, toast or login event gets
            // 100 ms to show itself before the checks.
            QTest::qWait(100);
            QCOMPARE(result, QVariant(QStringLiteral("open")));
            // The server's message first, then the sign-in's own.
            QCOMPARE(f->lastToast(), refused ? QStringLiteral("登录失败") : QString());
            QCOMPARE(logins, 0);
            // A cancelled sign-in stops before the server. In the other two failing rows the login
            // was sent once, and declining the sheet must not send it again.
            QCOMPARE(f->service->countOf(QStringLiteral("googleLogin")), cancelled ? 0 : 1);
        }
    }

    // Through the desktop sign-in and the stand-in provider over HTTP; the browser is a
    // request to the authorization address that follows its redirect.
    void googleSignInThroughTheProvider()
    {
        FakeGoogleIdentity identity(*f->service);
        f->api->setGoogleTokenCheck([&identity](const QString &token) { return identity.verify(token); });
        QNetworkAccessManager browser;
        DesktopGoogleSignIn::Settings settings;
        settings.authorizationUrl = QUrl(identity.baseUrl() + QStringLiteral("oauth/authorize"));
        settings.tokenUrl = QUrl(identity.baseUrl() + QStringLiteral("oauth/token"));
        // The request runs in the background and its reply deletes itself when finished. Returning
        // true at once reports the browser as opened, leaving the sign-in to wait for the
        // redirect.
        settings.openBrowser = [&browser](const QUrl &url) {
            QNetworkReply *reply = browser.get(QNetworkRequest(url));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            return true;
        };
        ServiceLocator::instance().put<GoogleSignInProvider>(std::make_shared<DesktopGoogleSignIn>(settings));
        auto *page = new NewLoginPage(AppFlavor::global);
        QVariant result;
        QObject scope;
        connect(page, &Page::closed, &scope, [&result](const QVariant &value) { result = value; });
        f->navigator->pushPage(page);

        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("loginGoogleButton")), Qt::LeftButton);
        QTRY_COMPARE(result, QVariant(true));
        const QJsonObject body = f->service->lastBody(QStringLiteral("googleLogin"));
        QCOMPARE(body.value(QStringLiteral("googleId")).toString(), QStringLiteral("google-uid-1"));
        QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(body.value(QStringLiteral("email")).toString(), QStringLiteral("ada@example.com"));
        QCOMPARE(body.value(QStringLiteral("avatar")).toString(), QStringLiteral("https://example.com/ada.png"));
        QCOMPARE(logins, 1);
        QCOMPARE(f->lastToast(), QStringLiteral("登录成功!"));
    }

    void smsHelpDialogAfterTheCountdown_data()
    {
        QTest::addColumn<bool>("switchMethod");
        QTest::newRow("switch method") << true;
        QTest::newRow("contact support") << false;
    }
    void smsHelpDialogAfterTheCountdown()
    {
        if (!hasMobileMethod())
            QSKIP("the global flavour signs in with Google only");
        QFETCH(bool, switchMethod);
        // The help dialog depends on this stored flag, so it is written, and waited for, before
        // the code page opens.
        TestEnv::await(f->storage->setBool(FramePrefs::showSmsAlert, true));
        QList<QUrl> opened;
        LinkOpener::setHandlerForTesting([&opened](const QUrl &url) { opened << url; return true; });
        // Reports a program for tel links and none for other schemes, so the support choice finds
        // something that can place the call.
        LinkOpener::setSchemeHandlerQueryForTesting([](const QString &scheme) {
            return scheme == QLatin1String("tel") ? QStringLiteral("dialer") : QString();
        });
        // At 5 ms a tick the 61 ticks take about 0.3 seconds; the dialog then appears without a
        // tap.
        InputCodeLogic::setTickIntervalForTesting(5);
        startSignIn();
        openCodePage();
        QTRY_VERIFY_WITH_TIMEOUT(f->inSheet(QStringLiteral("appDialogConfirm")), 5000);
        QCOMPARE(f->inSheet<QLabel>(QStringLiteral("appDialogTitle"))->text(), QStringLiteral("温馨提示"));
        QCOMPARE(f->inSheet(QStringLiteral("appDialogConfirm"))->text(), QStringLiteral("切换其他方式"));
        QCOMPARE(f->inSheet(QStringLiteral("appDialogCancel"))->text(), QStringLiteral("联系客服解决"));

        if (switchMethod) {
            QTest::mouseClick(f->inSheet(QStringLiteral("appDialogConfirm")), Qt::LeftButton);
            // The sign-in page stays for another method.
            QTRY_COMPARE(f->route(), RouteGet::newLoginPage);
            // Switching closes the code and number pages but must leave the sign-in running: the
            // task is still pending and the user can pick another method.
            QVERIFY(!signIn->isReady());
            QVERIFY(opened.isEmpty());
        } else {
            QTest::mouseClick(f->inSheet(QStringLiteral("appDialogCancel")), Qt::LeftButton);
            // The support choice opens the call link and also leaves the number on the clipboard.
            // The code page stays in front, so a code that arrives late can still be typed.
            QTRY_COMPARE(opened.size(), 1);
            QCOMPARE(opened.first(), QUrl(QStringLiteral("tel:") + DeploymentSettings::supportContactNumber()));
            QCOMPARE(QApplication::clipboard()->text(), DeploymentSettings::supportContactNumber());
            QCOMPARE(pageName(), QStringLiteral("inputCodePage"));
        }
    }
};

// The moc include has to follow, because the Q_OBJECT class is defined in this source file and not
// in a header.
KESTROVA_TEST_MAIN(TestSignInFlow)
#include "tst_sign_in_flow.moc"
