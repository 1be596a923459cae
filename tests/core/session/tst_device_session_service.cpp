// Device-bound sign-in and the account's device sessions against the loopback service.
#include "test_registry.h"
#include "../http/console_capture.h"
#include "core/service/device_session_ready_service.h"
#include "core/service/device_session_service.h"
#include "session_fixture.h"

#include <QJsonArray>
#include <QTest>

namespace {
const QString loginPath = QStringLiteral("/login");

// DeviceUtil::appendTo adds the device fields, so the body is complete before it reaches login.
// The first test relies on this when it compares the sent body with this one as a whole.
QJsonObject signInBody()
{
    QJsonObject body{{QStringLiteral("verifyCode"), QStringLiteral("123456")}};
    DeviceUtil::appendTo(body);
    return body;
}

// A QJsonDocument holds an object or an array at its top level, so a bare value such as null or 1
// is wrapped in a list and taken out again: 1 becomes [1], and at(0) gives back the number.
QJsonValue parsed(const QByteArray &text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}
} // namespace

// Runs DeviceSessionService against the fixture's loopback service and judges it from outside: by
// the requests that arrived, the token left in the store, the limits the scripted prompt was shown
// and the overlay's events. Replies come from the fake account unless a test scripts its own for a
// path.
class TestDeviceSessionService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so scripted
    // replies, sessions and recorded events do not carry over from one row to the next.
    void init() { f = std::make_unique<SessionFixture>(); }
    // The old fixture has to go before the next one is built. If init replaced it by assignment,
    // the new fixture would register its overlay and prompt first, and the old destructor would
    // then remove them from the locator.
    void cleanup() { f.reset(); }

    void signInStoresTokenWithReadyMarker()
    {
        const QJsonObject body = signInBody();
        const DeviceLoginAttempt attempt = TestEnv::await(DeviceSessionService::login(loginPath, body));

        QVERIFY(!attempt.cancelled);
        // value() is used on both optionals, so a missing response or token throws here and is not
        // compared as an empty text.
        const QString token = attempt.response.value().token.value();
        QCOMPARE(attempt.response->createDate.value(), FakeDeviceApi::accountCreateDate);
        QCOMPARE(f->token(), token);
        // Storing the token is not enough: the ready marker must belong to this same token, or the
        // session would still count as not bound to the device.
        QVERIFY(DeviceSessionReadyService::instance().isReadyForToken(token));
        const QJsonObject sent = f->service->requestsTo(loginPath).value(0).json().toObject();
        // The body already carries the device fields, so login must send it unchanged.
        QCOMPARE(sent, body);
        QVERIFY(f->prompt->shown.isEmpty());
    }

    void signInWithoutDeviceIdentifierMakesOneFirst()
    {
        // Drops the identifier that the fixture has just set up. Without one, no token can count
        // as ready, whatever its text.
        DeviceUtil::resetForTesting();
        QVERIFY(!DeviceSessionReadyService::instance().isReadyForToken(QStringLiteral("any")));
        // The empty deviceId checks that login fills in a blank value and does not take the key's
        // presence as enough. The missing deviceType must be added as well.
        QJsonObject body{{QStringLiteral("deviceId"), QStringLiteral("")}};
        TestEnv::await(DeviceSessionService::login(loginPath, body));

        QVERIFY(!DeviceUtil::deviceId().isEmpty());
        const QJsonObject sent = f->service->requestsTo(loginPath).value(0).json().toObject();
        QCOMPARE(sent.value(QStringLiteral("deviceId")).toString(), DeviceUtil::deviceId());
        QCOMPARE(sent.value(QStringLiteral("deviceType")).toString(), QStringLiteral("pc"));
    }

    void identifierThatCannotBeSavedStopsTheSignIn()
    {
        DeviceUtil::resetForTesting();
        // With no store in the locator a new identifier cannot be saved. Sign-in must then stop
        // before any request, as the server would otherwise bind a session to an identifier that
        // is lost on the next start.
        ServiceLocator::instance().remove<StorageService>();
        const auto failure = raisedBy(DeviceSessionService::login(loginPath, signInBody()));
        // Put back before the checks, because a failing QCOMPARE returns at once and would skip
        // it.
        ServiceLocator::instance().put<StorageService>(f->storage);
        // With no exception the comparison gets an empty text, so the test fails with a readable
        // message and does not dereference null. The same pattern is used for the other failures
        // below.
        QCOMPARE(failure ? failure->msg().value() : QString(), QStringLiteral("设备标识保存失败，请重试"));
        QCOMPARE(f->service->countOf(loginPath), 0);
    }

    void deviceLimitReplacesTheChosenSession()
    {
        // Two sessions fill the limit of two that the prompt is later shown, so the sign-in below
        // is one too many.
        f->api->addSession(QStringLiteral("办公室电脑"), QStringLiteral("windows"), 1714550400000);
        const QString phoneToken = f->api->addSession(QStringLiteral("我的手机"), QStringLiteral("android"), 1714636800000);
        const QString phoneSession = f->api->sessionOf(phoneToken)->sessionId;
        // The answer must be set before login runs, since the scripted prompt returns it as soon
        // as it is asked.
        f->prompt->answer = phoneSession;

        const DeviceLoginAttempt attempt = TestEnv::await(DeviceSessionService::login(loginPath, signInBody()));

        QCOMPARE(f->prompt->shown.size(), 1);
        const DeviceLoginLimit shown = f->prompt->shown.first();
        QCOMPARE(shown.maxDevices, 2);
        QCOMPARE(shown.sessions.size(), 2);
        QCOMPARE(shown.sessions[1].deviceName, QStringLiteral("我的手机"));
        // The second request ties the two steps together: it returns the pending token from the
        // limit reply and names the session to be dropped.
        const QJsonObject replace =
            f->service->requestsTo(QStringLiteral("device/replaceLogin")).value(0).json().toObject();
        QCOMPARE(replace.value(QStringLiteral("pendingToken")).toString(), shown.pendingToken);
        QCOMPARE(replace.value(QStringLiteral("replacementSessionId")).toString(), phoneSession);

        QVERIFY(!attempt.cancelled);
        QCOMPARE(f->token(), attempt.response->token.value());
        QVERIFY(DeviceSessionReadyService::instance().isReadyForToken(f->token()));
        // sessionOf looks up by token, so nothing found here means that the phone's token stopped
        // working, not just that its entry left a list.
        QVERIFY(!f->api->sessionOf(phoneToken));
        // The caller's overlay goes before the dialog; the switch has one of its own.
        QCOMPARE(f->overlay->events, QStringList({QStringLiteral("dismiss"),
                                                  QStringLiteral("loading:正在切换设备..."),
                                                  QStringLiteral("dismiss")}));
    }

    void closingTheDialogCancelsAndStoresNothing()
    {
        // One session already fills a limit of one. No answer is set on the prompt, and that empty
        // optional is what closing the dialog returns.
        f->api->setMaxDevices(1);
        f->api->addSession(QStringLiteral("办公室电脑"), QStringLiteral("windows"), 1714550400000);
        const DeviceLoginAttempt attempt = TestEnv::await(DeviceSessionService::login(loginPath, signInBody()));

        QVERIFY(attempt.cancelled);
        // A cancelled attempt carries no response and raises nothing, so callers have to look at
        // cancelled before they read the token.
        QVERIFY(!attempt.response);
        QCOMPARE(f->token(), QString());
        QCOMPARE(f->service->countOf(QStringLiteral("device/replaceLogin")), 0);
        QCOMPARE(f->prompt->shown.size(), 1);
    }

    void signInFailures_data()
    {
        QTest::addColumn<QByteArray>("loginReply");   // envelope: code, msg, data
        QTest::addColumn<QByteArray>("replaceReply"); // empty: the fake account answers
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<bool>("dialogShown");

        // A well-formed limit reply for the replacement rows. Its session id "s" matches the
        // answer that the test gives the prompt, so those rows get past the dialog and fail in the
        // second request.
        const QByteArray limit = R"({"code":4201,"msg":"达上限","data":{"pendingToken":"p","maxDevices":2,"sessions":[{"sessionId":"s"}]}})";
        QTest::newRow("reply without data") << QByteArray(R"({"code":0,"msg":"ok","data":null})") << QByteArray()
                                            << -1 << "登录失败，请重试" << false;
        QTest::newRow("reply without token") << QByteArray(R"({"code":0,"msg":"ok","data":{"expire":1}})") << QByteArray()
                                             << -1 << "登录凭证为空，请重试" << false;
        // Only visible ASCII text is a token; anything else would be sent in a header.
        const QList<QPair<const char *, QByteArray>> badTokens {
            { "token a number", "12345" }, { "token a map", "{\"a\":1}" }, { "token a list", "[\"t\"]" },
            { "token true", "true" }, { "token with a space", "\"tok en\"" },
            { "token with CR-LF", "\"tok\\r\\nX-Injected: 1\"" }, { "token with NUL", "\"tok\\u0000en\"" },
            { "token with TAB", "\"tok\\ten\"" }, { "token with DEL", "\"tok\x7f" "en\"" },
            { "token not ASCII", "\"t\u00f6k\"" }, { "token empty", "\"\"" },
            { "token over 4096 bytes", '"' + QByteArray(4097, 'a') + '"' } };
        // Each token is pasted in as raw JSON and brings its own quotes, so 12345 stays a number
        // while "tok en" arrives as text. The longest entry has 4097 letters, one more than the
        // 4096 bytes allowed.
        for (const auto &[name, token] : badTokens)
            QTest::newRow(name) << QByteArray("{\"code\":0,\"msg\":\"ok\",\"data\":{\"token\":" + token + "}}")
                                << QByteArray() << -1 << "登录凭证为空，请重试" << false;
        // Data that is no map gets the same message as null data. The text is one of those the
        // test looks for on the console.
        QTest::newRow("reply data a bare text") << QByteArray("{\"code\":0,\"msg\":\"ok\",\"data\":\"s3cr3t-t0ken\"}")
                                                << QByteArray() << -1 << "登录失败，请重试" << false;
        QTest::newRow("other failure passes on") << QByteArray(R"({"code":7,"msg":"验证码错误","data":null})") << QByteArray()
                                                 << 7 << "验证码错误" << false;
        // Code 4201 alone does not make a device limit. Without a map in data there is nothing to
        // read, so the server's own message is kept.
        QTest::newRow("4201 without a map passes on") << QByteArray(R"({"code":4201,"msg":"达上限","data":"full"})") << QByteArray()
                                                      << 4201 << "达上限" << false;
        // With a map that lacks sessions, or lacks the pending token as in the next row, a
        // replacement cannot be requested. The code stays 4201, but the message asks for a new
        // sign-in and no dialog opens.
        QTest::newRow("4201 without sessions") << QByteArray(R"({"code":4201,"msg":"达上限","data":{"pendingToken":"p","sessions":[]}})") << QByteArray()
                                               << 4201 << "设备列表获取失败，请重新登录" << false;
        QTest::newRow("4201 without pending token") << QByteArray(R"({"code":4201,"msg":"达上限","data":{"sessions":[{"sessionId":"s"}]}})") << QByteArray()
                                                    << 4201 << "设备列表获取失败，请重新登录" << false;
        // From here on the first reply is a valid limit, so the dialog does appear and the failure
        // comes from device/replaceLogin.
        QTest::newRow("replacement without data") << limit << QByteArray(R"({"code":0,"msg":"ok","data":null})")
                                                  << -1 << "切换设备失败，请重新登录" << true;
        QTest::newRow("replacement refused") << limit << QByteArray(R"({"code":1,"msg":"要退出的设备不存在","data":null})")
                                             << 1 << "要退出的设备不存在" << true;
        QTest::newRow("replacement without token") << limit << QByteArray(R"({"code":0,"msg":"ok","data":{}})")
                                                   << -1 << "登录凭证为空，请重试" << true;
    }

    void signInFailures()
    {
        QFETCH(QByteArray, loginReply);
        QFETCH(QByteArray, replaceReply);
        // Sent as raw text, so that escapes and wrong types reach the client just as the row
        // spells them.
        f->service->script(loginPath, TestService::raw(200, loginReply, "application/json"));
        if (!replaceReply.isEmpty())
            f->service->script(QStringLiteral("device/replaceLogin"), TestService::raw(200, replaceReply, "application/json"));
        // Set for each row, including those where the dialog must stay closed; dialogShown tells
        // the two kinds apart.
        f->prompt->answer = QStringLiteral("s");

        // Created before the sign-in, so that lines logged while the reply is being refused are
        // caught too.
        ConsoleCapture console;
        const auto failure = raisedBy(DeviceSessionService::login(loginPath, signInBody()));

        QVERIFY(failure);
        // A refused reply value is described, never printed.
        for (const QString &line : console.lines())
            for (const char *secret : { "s3cr3t", "tok en", "tök", "X-Injected" })
                QVERIFY2(!line.contains(QString::fromUtf8(secret)), qPrintable(line));
        QTEST(int(failure->code().value()), "code");
        QTEST(failure->msg().value(), "msg");
        QTEST(!f->prompt->shown.isEmpty(), "dialogShown");
        // Holds for all rows: neither a refused token nor a failed replacement may leave anything
        // in the store.
        QCOMPARE(f->token(), QString());
        // The switch shows its own loading overlay, which must also be taken down when the
        // replacement fails, or it would stay on screen.
        if (!replaceReply.isEmpty())
            QCOMPARE(f->overlay->events.last(), QStringLiteral("dismiss"));
    }

    void sessionsRemoveAndLogoutAll()
    {
        const QString own = f->api->addSession(QStringLiteral("本机"), QStringLiteral("windows"), 1714550400000);
        const QString other = f->api->addSession(QStringLiteral("手机"), QStringLiteral("ios"), 1714636800000);
        // The token is put in the store by hand, without a sign-in. Requests then go out under it,
        // and this is why the first session is reported as the current one.
        f->setToken(own);

        const DeviceSessionOverview overview = TestEnv::await(DeviceSessionService::getSessions());
        QCOMPARE(overview.maxDevices, 2);
        QCOMPARE(overview.sessions.size(), 2);
        QVERIFY(overview.sessions[0].current);
        QVERIFY(!overview.sessions[1].current);

        // Removal goes by session id, while the check below looks up by token.
        TestEnv::await(DeviceSessionService::removeDevice(f->api->sessionOf(other)->sessionId));
        QVERIFY(!f->api->sessionOf(other));
        // An id the account does not know must raise an error and not pass as already removed.
        const auto unknown = raisedBy(DeviceSessionService::removeDevice(QStringLiteral("gone")));
        QCOMPARE(unknown ? unknown->msg().value() : QString(), QStringLiteral("移除设备失败"));

        TestEnv::await(DeviceSessionService::logoutAll());
        QVERIFY(f->api->sessions().isEmpty());
        QCOMPARE(f->service->requestsTo(QStringLiteral("device/logoutAll")).value(0).body, QByteArray());
    }

    // A success code is not proof that the action was done. Removal and full logout also need a
    // JSON true as data; false, null, the text "true" and the number 1 all count as a failure.
    void onlyTrueConfirms_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("false") << QByteArray("false");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("text true") << QByteArray("\"true\"");
        QTest::newRow("one") << QByteArray("1");
    }

    void onlyTrueConfirms()
    {
        QFETCH(QByteArray, data);
        f->service->script(QStringLiteral("device/remove"), TestService::envelope(parsed(data)));
        f->service->script(QStringLiteral("device/logoutAll"), TestService::envelope(parsed(data)));
        // The session list expects a map, so the same four values are wrong for it too and must
        // raise an error, not give an empty list.
        f->service->script(QStringLiteral("device/sessions"), TestService::envelope(parsed(data)));

        const auto remove = raisedBy(DeviceSessionService::removeDevice(QStringLiteral("s")));
        QCOMPARE(remove ? remove->msg().value() : QString(), QStringLiteral("移除设备失败"));
        const auto logout = raisedBy(DeviceSessionService::logoutAll());
        QCOMPARE(logout ? logout->msg().value() : QString(), QStringLiteral("退出全部设备失败"));
        const auto list = raisedBy(DeviceSessionService::getSessions());
        QCOMPARE(list ? list->msg().value() : QString(), QStringLiteral("设备列表获取失败"));
    }

private:
    std::unique_ptr<SessionFixture> f;
};

KESTROVA_TEST_GUILESS_MAIN(TestDeviceSessionService)
#include "tst_device_session_service.moc"
