// The page-level request helper with the real overlay, toasts and sign-in prompt.
#include "test_registry.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/page_request.h"
#include "core/service/device_session_service.h"
#include "ui_session_fixture.h"

#include <QApplication>
#include <QLineEdit>

namespace {
const QString sessionsPath = QStringLiteral("device/sessions");

// A navigator that cannot open anything.
class BrokenNavigator : public RouteNavigator {
public:
    // The co_return after the throw is not reached, but it makes this a coroutine. The exception
    // is therefore kept in the task and surfaces where the caller awaits it, not at the call
    // itself.
    QCoro::Task<QVariant> push(QString, QVariantMap) override
    {
        throw std::runtime_error("no navigation");
        co_return QVariant();
    }
};

// A server action as screens write them: a call whose result the screen keeps.
QCoro::Task<void> loadSessions(ToastOverlay *overlay, bool *overlayShown)
{
    // Read as the action starts, before the request goes out, so true means the overlay was
    // already up when the helper called the action. A null pointer skips the reading.
    if (overlayShown)
        *overlayShown = overlay->isLoading();
    co_await DeviceSessionService::getSessions();
}
} // namespace

// Each case sends device/sessions through PageRequest and then looks at what a user would notice:
// overlay, toast, prompt, stored token and the number of logout events. The reply is either
// scripted, held back, or left to the test service's own account, depending on whether the case is
// about content, timing or session state.
class TestRequestHelper : public QObject {
    Q_OBJECT

    QCoro::Task<void> request(PageRequest::Options options = {}, bool *overlayShown = nullptr)
    {
        // The lambda is no coroutine itself; it passes both pointers by value into loadSessions,
        // whose frame keeps them across the await. The bool behind overlayShown must outlive the
        // returned task.
        ToastOverlay *overlay = f->overlayWidget;
        return PageRequest::request([overlay, overlayShown] { return loadSessions(overlay, overlayShown); },
                                    std::move(options));
    }

    // A failed check returns from this helper only, so the calling case goes on to its next line
    // with the failure recorded.
    void expectSignInPrompt()
    {
        QTRY_VERIFY(f->sheet());
        QCOMPARE(f->labelInSheet(QStringLiteral("appDialogTitle")), QStringLiteral("登录提醒"));
        QCOMPARE(f->labelInSheet(QStringLiteral("appDialogContent")), QStringLiteral("登录状态已失效，请重新登录"));
        QCOMPARE(f->inSheet(QStringLiteral("appDialogCancel"))->text(), QStringLiteral("取消"));
        QCOMPARE(f->inSheet(QStringLiteral("appDialogConfirm"))->text(), QStringLiteral("去登录"));
    }
    // Sheets are direct children of the window, so counting at that level finds stacked prompts
    // that sheet(), which gives a single one, would not reveal.
    int openSheets() const
    {
        return int(f->window.findChildren<ModalSheet *>(QString(), Qt::FindDirectChildrenOnly).size());
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<UiSessionFixture>();
        logouts = 0;
        listener = EventBus::bus().on(Events::onLogout, [this](const QVariant &) { ++logouts; });
    }
    void cleanup()
    {
        EventBus::bus().off(Events::onLogout, listener);
        f.reset();
        // The flag is static and outlasts the fixture. Some cases end with the prompt still open;
        // destroying the window ends it, and this wait keeps the flag from reaching the next case,
        // where it would pass for a prompt already on screen.
        QTRY_VERIFY(!PageRequest::isLoginDialogShowing());
    }

    void completedActionLeavesNothingBehind()
    {
        f->setToken(f->api->addSession(QStringLiteral("本机"), QStringLiteral("windows"), 1));
        // Hiding the overlay alone would hand the keyboard to the next field in the chain.
        QLineEdit next(&f->window);
        QLineEdit field(&f->window);
        next.show();
        field.show();
        QApplication::setActiveWindow(&f->window);
        field.setFocus();
        QTRY_VERIFY(field.hasFocus());
        bool overlayShown = false;
        // With the reply held, the overlay stays up long enough to read its text and to see that
        // the field has lost the keyboard.
        f->api->holdNextReply(sessionsPath);
        auto pending = request({}, &overlayShown);
        QTRY_COMPARE(f->service->heldCount(), 1);
        QCOMPARE(f->overlayWidget->loadingText(), QStringLiteral("加载中..."));
        QVERIFY(!field.hasFocus());
        f->service->releaseHeld();
        TestEnv::await(std::move(pending));
        QVERIFY(overlayShown);
        QVERIFY(!f->overlayWidget->isLoading());
        QCOMPARE(f->lastToast(), QString());
        // The keyboard is back where the user left it.
        QVERIFY(field.hasFocus());
    }

    // In the callback column, -1 installs no handler, 1 handles the failure and 0 declines it. A
    // declined failure falls through to the same toast as having no handler. A body that is not
    // JSON has no message to show, so the 502 row expects the general text 未知错误.
    void failuresEndInTheCallbackOrAToast_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("showLoading");
        QTest::addColumn<int>("callback"); // -1 none, else what it returns
        QTest::addColumn<QString>("toast");

        const QByteArray notFound = R"({"code":7,"msg":"课程不存在","data":null})";
        QTest::newRow("server message") << 200 << notFound << true << -1 << "课程不存在";
        QTest::newRow("no message") << 502 << QByteArray("<html>bad gateway</html>") << true << -1 << "未知错误";
        QTest::newRow("without overlay") << 200 << notFound << false << -1 << "课程不存在";
        QTest::newRow("callback handles it") << 200 << notFound << true << 1 << "";
        QTest::newRow("callback declines") << 200 << notFound << true << 0 << "课程不存在";
        QTest::newRow("callback handles an expired session")
            << 200 << QByteArray(R"({"code":10020,"msg":"登录已失效","data":null})") << true << 1 << "";
    }

    void failuresEndInTheCallbackOrAToast()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, showLoading);
        QFETCH(int, callback);
        const QString token = f->api->addSession(QStringLiteral("本机"), QStringLiteral("windows"), 1);
        f->setToken(token);
        f->service->script(sessionsPath, TestService::raw(status, reply, "application/json"));
        // Empty means the callback never ran, which a plain number could not tell apart from a
        // code of 0.
        std::optional<qint64> handedCode;
        PageRequest::Options options{.showLoading = showLoading};
        // For -1 onError stays unset, which is the helper's default path.
        if (callback >= 0)
            options.onError = [&handedCode, callback](const ApiException &failure) {
                handedCode = failure.code();
                return callback == 1;
            };
        bool overlayShown = false;

        TestEnv::await(request(std::move(options), &overlayShown));

        QCOMPARE(overlayShown, showLoading);
        QVERIFY(!f->overlayWidget->isLoading());
        QTEST(f->lastToast(), "toast");
        QCOMPARE(handedCode.has_value(), callback >= 0);
        QVERIFY(!f->sheet());
        // This matters for the row with code 10020: a callback that returns true also stops the
        // sign-out, so the token stays, no prompt opens and no logout event is sent.
        QCOMPARE(f->token(), token);
        QCOMPARE(logouts, 0);
    }

    void expiredSessionSignsOutAndAsksToSignIn()
    {
        const QString token = f->api->addSession(QStringLiteral("本机"), QStringLiteral("windows"), 1);
        f->setToken(token);
        // The message sent with this code is not toasted; the prompt's own text takes its place.
        f->service->script(sessionsPath, TestService::failure(10021, QStringLiteral("账号已在别处登录")));

        TestEnv::await(request());

        expectSignInPrompt();
        QCOMPARE(f->token(), QString());
        QCOMPARE(logouts, 1);
        QCOMPARE(f->lastToast(), QString());
        // A click beside the prompt must not dismiss it, so the sheet is still expected right
        // after.
        QTest::mouseClick(f->sheet(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(f->sheet());
        // Escape is the safe choice: it cancels, as the cancel button does.
        QTest::keyClick(f->sheet(), Qt::Key_Escape);
        QTRY_VERIFY(!PageRequest::isLoginDialogShowing());
        QVERIFY(!f->sheet());
        QCOMPARE(f->navigator->depth(), 0);

        // Cancelling leaves the user signed out; the next expiry asks again.
        f->service->script(sessionsPath, TestService::raw(401, "{}", "application/json"));
        // By now the token is gone, yet a 401 still counts as an expiry. It raises the second
        // logout event and a new prompt, which shows that the first one released its flag.
        TestEnv::await(request());
        expectSignInPrompt();
        QCOMPARE(logouts, 2);
    }

    void simultaneousExpiriesShowOnePrompt()
    {
        const QString token = f->api->addSession(QStringLiteral("本机"), QStringLiteral("windows"), 1);
        f->setToken(token);
        f->api->revoke(token);
        // All three are started before the first is awaited, so they overlap. Each fails with the
        // same revoked token, but only one may sign out and ask: three requests, one logout event,
        // one sheet.
        auto a = request();
        auto b = request();
        auto c = request();
        TestEnv::await(std::move(a));
        TestEnv::await(std::move(b));
        TestEnv::await(std::move(c));

        expectSignInPrompt();
        QCOMPARE(openSheets(), 1);
        QCOMPARE(logouts, 1);
        QCOMPARE(f->lastToast(), QString());
        QCOMPARE(f->service->countOf(sessionsPath), 3);

        QTest::mouseClick(f->inSheet(QStringLiteral("appDialogConfirm")), Qt::LeftButton);
        QTRY_COMPARE(f->navigator->currentRoute(), QStringLiteral("/NewLoginPage"));
        // The flag covers the sign-in page as well as the prompt, so it stays set until that page
        // closes. An expiry arriving in between finds it still set.
        QVERIFY(PageRequest::isLoginDialogShowing());
        f->navigator->currentPage()->close(false);
        QTRY_VERIFY(!PageRequest::isLoginDialogShowing());
    }

    void failureOfAReplacedSessionChangesNothing()
    {
        const QString old = f->api->addSession(QStringLiteral("本机"), QStringLiteral("windows"), 1);
        f->setToken(old);
        // Revoked before the request is sent, so the held reply belongs to a session that has
        // already ended.
        f->api->revoke(old);
        f->api->holdNextReply(sessionsPath);
        auto pending = request();
        // The new token may be stored only once the request has reached the service. Earlier, the
        // request could carry the fresh token and the case would test nothing.
        QTRY_COMPARE(f->service->heldCount(), 1);
        // The user signs in again while the old session's request is under way.
        const QString fresh = f->api->addSession(QStringLiteral("本机"), QStringLiteral("windows"), 2);
        f->setToken(fresh);
        f->service->releaseHeld();
        TestEnv::await(std::move(pending));

        // The failure is judged against the token the request was sent with. Since the stored one
        // has changed, the helper drops it without a toast, an event or a sign-out.
        QVERIFY(!PageRequest::isLoginDialogShowing());
        QCOMPARE(f->token(), fresh);
        QCOMPARE(logouts, 0);
        QVERIFY(!f->sheet());
        QCOMPARE(f->lastToast(), QString());
    }

    // Sent while signed out, answered after a sign-in: the new session stays and nobody is asked.
    void aTokenlessFailureAfterASignInChangesNothing()
    {
        f->api->holdNextReply(sessionsPath);
        auto pending = request();
        QTRY_COMPARE(f->service->heldCount(), 1);
        const QString fresh = f->api->addSession(QStringLiteral("本机"), QStringLiteral("windows"), 2);
        f->setToken(fresh);
        f->service->releaseHeld();
        TestEnv::await(std::move(pending));

        // Confirms that the request really left without a token, which is the condition this case
        // depends on.
        QVERIFY(f->service->requestsTo(sessionsPath).value(0).header(QStringLiteral("token")).isEmpty());
        QVERIFY(!PageRequest::isLoginDialogShowing());
        QCOMPARE(f->token(), fresh);
        QCOMPARE(logouts, 0);
        QVERIFY(!f->sheet());
    }

    // Nothing is stored before or after here, unlike in the case above, so the failure does
    // concern the current state and the prompt appears.
    void requestWithoutTokenWhileSignedOut()
    {
        f->service->script(sessionsPath, TestService::raw(401, "{}", "application/json"));
        TestEnv::await(request());
        expectSignInPrompt();
        QCOMPARE(logouts, 1);
        QVERIFY(f->service->requestsTo(sessionsPath).value(0).header(QStringLiteral("token")).isEmpty());
    }

    void aFailingStepSaysSo()
    {
        // Takes the place of the navigator the fixture registered. The fixture's destructor
        // removes whatever is registered under RouteNavigator, so this one does not reach the next
        // case.
        ServiceLocator::instance().put<RouteNavigator>(std::make_shared<BrokenNavigator>());
        f->service->script(sessionsPath, TestService::failure(10020, QStringLiteral("登录已失效")));
        TestEnv::await(request());
        expectSignInPrompt();
        QTest::mouseClick(f->inSheet(QStringLiteral("appDialogConfirm")), Qt::LeftButton);
        // Opening the sign-in page throws; the helper turns that into a toast and still clears its
        // flag, so a later expiry can ask again.
        QTRY_COMPARE(f->lastToast(), QStringLiteral("操作失败，请稍后再试"));
        QVERIFY(!PageRequest::isLoginDialogShowing());
    }

private:
    std::unique_ptr<UiSessionFixture> f;
    int logouts = 0;
    EventBus::ListenerId listener = 0;
};

KESTROVA_TEST_MAIN(TestRequestHelper)
#include "tst_request_helper.moc"
