// Google sign-in over the loopback redirect against the stand-in provider, end to end over
// HTTP: the browser is a request to the authorization address that follows its redirect.
#include "test_registry.h"
#include "core/app/clock.h"
#include "core/service/desktop_google_sign_in.h"
#include "fake_google_identity.h"
#include "test_env.h"
#include "test_service.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

namespace {
const QString googleTestClient = QStringLiteral("123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com");
// "openid" is left out on purpose: the sign-in adds it, and the first test finds "openid email
// profile" in the request.
const QStringList googleTestScopes{QStringLiteral("email"), QStringLiteral("profile")};

// At namespace scope because a Qt message handler is a plain function pointer and cannot carry
// state of its own.
QStringList googleTestLog;
void googleTestRecord(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Nothing is passed on to the previous handler, so messages are collected but not printed
    // while this one is installed.
    googleTestLog << message;
}
} // namespace

// Lets the enum travel through QVariant, which addColumn() and QFETCH need for the "answer"
// column.
Q_DECLARE_METATYPE(FakeGoogleIdentity::Answer)

class TestDesktopGoogleSignIn : public QObject {
    Q_OBJECT

    std::unique_ptr<TestService> service;
    // Built on the service, so it is created after it and released before it.
    std::unique_ptr<FakeGoogleIdentity> identity;
    std::unique_ptr<QNetworkAccessManager> browser;
    QList<int> pageStatuses; // what the browser was shown at the end of each visit

    // Points each provider address at the local test service. It reads identity, so it can be
    // called only after init() has created it.
    DesktopGoogleSignIn::Settings settings(int timeLimitMs = 10000)
    {
        DesktopGoogleSignIn::Settings s;
        s.authorizationUrl = QUrl(identity->baseUrl() + QStringLiteral("oauth/authorize"));
        s.tokenUrl = QUrl(identity->baseUrl() + QStringLiteral("oauth/token"));
        s.userInfoUrl = QUrl(identity->baseUrl() + QStringLiteral("oauth/userinfo"));
        s.timeLimitMs = timeLimitMs;
        // Plays the user's browser. It returns at once and the request runs on in the event loop,
        // which the sign-in's own loopback listener needs as well; waiting here for the reply
        // would hold up both.
        s.openBrowser = [this](const QUrl &url) {
            QNetworkReply *reply = browser->get(QNetworkRequest(url));
            connect(reply, &QNetworkReply::finished, this, [this, reply] {
                // The request follows redirects, so this is the status of the last page reached:
                // the loopback page if the provider redirected, otherwise the provider's own.
                pageStatuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // A reply must not be deleted directly inside its own finished signal.
                reply->deleteLater();
            });
            return true;
        };
        return s;
    }
    static std::optional<GoogleAccount> signIn(DesktopGoogleSignIn &google)
    {
        return TestEnv::await(google.signIn(googleTestScopes, googleTestClient));
    }
    QUrlQuery authorizationQuery() const
    {
        // Takes the latest authorization request, so at least one must have arrived, and the first
        // sign-in's query has to be read before a second one starts.
        return service->requestsTo(QStringLiteral("oauth/authorize")).constLast().query;
    }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<TestService>();
        QVERIFY(service->start());
        identity = std::make_unique<FakeGoogleIdentity>(*service);
        browser = std::make_unique<QNetworkAccessManager>();
        // The test object is reused from row to row, so statuses of an earlier visit would
        // otherwise be counted in this one.
        pageStatuses.clear();
    }
    void cleanup()
    {
        // Released in the reverse order of init(), so that the service outlives the provider built
        // on it.
        browser.reset();
        identity.reset();
        service.reset();
    }

    void signsInWithPkceAndNeverLogsTheToken()
    {
        googleTestLog.clear();
        // Turns on the debug messages too, so the check below also covers the most talkative log.
        QLoggingCategory::setFilterRules(QStringLiteral("kestrova.signin.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(googleTestRecord);
        DesktopGoogleSignIn google(settings());
        const std::optional<GoogleAccount> account = signIn(google);
        // Put back before the first check, because a failing QVERIFY returns at once and would
        // leave the recorder installed.
        qInstallMessageHandler(previous);

        QVERIFY(account);
        QCOMPARE(account->id, QStringLiteral("google-uid-1"));
        QCOMPARE(account->displayName, QStringLiteral("Ada Lovelace"));
        QCOMPARE(account->email, QStringLiteral("ada@example.com"));
        QCOMPARE(account->photoUrl, QStringLiteral("https://example.com/ada.png"));
        QVERIFY(identity->verify(account->idToken));
        const QUrlQuery asked = authorizationQuery();
        QCOMPARE(asked.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded), QStringLiteral("openid email profile"));
        QCOMPARE(asked.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded), googleTestClient);
        QVERIFY(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded).startsWith(QStringLiteral("http://127.0.0.1:")));
        // The state ties the answer to this sign-in; the "wrong state" row below shows an answer
        // with another one being turned away.
        QVERIFY(asked.queryItemValue(QStringLiteral("state")).size() >= 32);
        // The claims named the whole account: no user-info call.
        QCOMPARE(service->countOf(QStringLiteral("oauth/userinfo")), 0);
        // The account can be ready before the browser has finished reading its last page, so the
        // status is waited for.
        QTRY_COMPARE(pageStatuses, QList<int>{200});
        // With an empty log the loop below would pass without having checked anything.
        QVERIFY(!googleTestLog.isEmpty());
        // A token has three parts joined by dots. Section 1 is the middle one, which holds the
        // claims, so a line is caught even if it quotes only that part.
        for (const QString &line : std::as_const(googleTestLog))
            QVERIFY2(!line.contains(account->idToken.section(QLatin1Char('.'), 1, 1)), qPrintable(line));
        QLoggingCategory::setFilterRules({});
    }

    void endsWithoutAnAccount_data()
    {
        QTest::addColumn<FakeGoogleIdentity::Answer>("answer");
        // Tells the two kinds of ending apart: true means signIn() throws, false means it returns
        // no account.
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("page");
        // Refused by the user: a cancellation.
        QTest::newRow("refused") << FakeGoogleIdentity::Answer::refuse << false << 200;
        // An error reported by the provider throws, unlike a refusal by the user, and the browser
        // is shown a 400 page.
        QTest::newRow("provider error") << FakeGoogleIdentity::Answer::fail << true << 400;
        // Not this sign-in's answer: turned away, and the wait runs into the time limit.
        QTest::newRow("wrong state") << FakeGoogleIdentity::Answer::wrongState << false << 400;
        // The user left the provider's page (or closed the browser).
        QTest::newRow("time limit") << FakeGoogleIdentity::Answer::none << false << 200;
    }
    void endsWithoutAnAccount()
    {
        QFETCH(FakeGoogleIdentity::Answer, answer);
        QFETCH(bool, fails);
        QFETCH(int, page);
        identity->setAnswer(answer);
        // Two rows end only when the time runs out, so the limit is cut from 10 seconds to 1.5.
        DesktopGoogleSignIn google(settings(1500));
        if (fails)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, signIn(google));
        else
            QVERIFY(!signIn(google));
        // None of these endings gives a code worth exchanging, so the token address must not be
        // called.
        QCOMPARE(service->countOf(QStringLiteral("oauth/token")), 0);
        QTRY_COMPARE(pageStatuses, QList<int>{page});
        // Nothing listens any more.
        const QUrl redirect(authorizationQuery().queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QTcpSocket probe;
        // The port comes from the redirect address sent to the provider, which is where the
        // sign-in was listening.
        probe.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
        QVERIFY(!probe.waitForConnected(1000));
    }

    void aTakenPortFailsTheSignIn()
    {
        QTcpServer taken;
        // Without a port argument the system picks a free one, and the server holds it until the
        // test ends.
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        DesktopGoogleSignIn::Settings s = settings();
        s.loopbackPort = taken.serverPort();
        DesktopGoogleSignIn google(s);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, signIn(google));
        // The port is taken before the browser is opened, so a failure there sends the user
        // nowhere.
        QCOMPARE(service->countOf(QStringLiteral("oauth/authorize")), 0);
    }

    void aSecondSignInEndsTheFirst()
    {
        identity->setAnswer(FakeGoogleIdentity::Answer::none);
        // Far past the test: only the second sign-in can end the first.
        DesktopGoogleSignIn google(settings(600000));
        // Empty while the first sign-in runs, then true or false for whether it gave an account.
        // Shared ownership keeps it alive for the coroutine even if a failed check leaves the test
        // early.
        auto firstEnd = std::make_shared<std::optional<bool>>();
        // Takes its values as parameters and not as captures: the lambda object is gone at the end
        // of this statement, while parameters are copied into the coroutine and last as long as it
        // does.
        [](DesktopGoogleSignIn *google, std::shared_ptr<std::optional<bool>> end) -> QCoro::Task<void> {
            const std::optional<GoogleAccount> account = co_await google->signIn(googleTestScopes, googleTestClient);
            *end = account.has_value();
        }(&google, firstEnd);
        // Once the browser has its page, the first authorization request has arrived and its query
        // can be read.
        QTRY_COMPARE(pageStatuses.size(), 1);
        const QUrl firstRedirect(authorizationQuery().queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));

        // Set before the second sign-in starts, so that its request is granted while the first has
        // already had its unanswered page.
        identity->setAnswer(FakeGoogleIdentity::Answer::grant);
        QCoro::Task<std::optional<GoogleAccount>> second = google.signIn(googleTestScopes, googleTestClient);
        // The first call must end by itself with no account, neither left hanging nor finished
        // with the second one's result.
        QTRY_COMPARE(*firstEnd, std::optional<bool>(false));
        const std::optional<GoogleAccount> account = TestEnv::await(std::move(second));
        QVERIFY(account);
        QCOMPARE(account->id, QStringLiteral("google-uid-1"));
        QTcpSocket probe;
        // Ending the first sign-in has to close its listener as well, or its port would stay open
        // for the 600 seconds of its limit.
        probe.connectToHost(QHostAddress::LocalHost, quint16(firstRedirect.port()));
        QVERIFY(!probe.waitForConnected(1000));
    }

    void missingClaimsComeFromTheUserInfo_data()
    {
        QTest::addColumn<bool>("userInfoHasThem");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("photo");
        QTest::newRow("from the user info") << true << QStringLiteral("Ada L.") << QStringLiteral("https://example.com/a.png");
        QTest::newRow("nowhere") << false << QString() << QString();
    }
    void missingClaimsComeFromTheUserInfo()
    {
        QFETCH(bool, userInfoHasThem);
        QFETCH(QString, name);
        QFETCH(QString, photo);
        // Name and photo are left empty in the claims; the id and email are given and match those
        // in the user info.
        identity->setClaims({QStringLiteral("google-uid-2"), {}, QStringLiteral("b@example.com"), {}});
        identity->setUserInfo({QStringLiteral("google-uid-2"), userInfoHasThem ? name : QString(),
                               QStringLiteral("b@example.com"), userInfoHasThem ? photo : QString()});
        DesktopGoogleSignIn google(settings());
        const std::optional<GoogleAccount> account = signIn(google);
        QVERIFY(account);
        QCOMPARE(account->id, QStringLiteral("google-uid-2"));
        QCOMPARE(account->displayName, name);
        QCOMPARE(account->photoUrl, photo);
        QCOMPARE(account->email, QStringLiteral("b@example.com"));
        // One call fetches both missing values, and it is made even when the answer turns out not
        // to have them. That leaves them empty without failing the sign-in.
        QCOMPARE(service->countOf(QStringLiteral("oauth/userinfo")), 1);
    }

    void anIdentityTokenPastItsExpiryFails_data()
    {
        QTest::addColumn<QVariant>("expiresIn"); // seconds; null: no "exp" at all
        QTest::addColumn<int>("clockAheadSeconds");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("an hour left") << QVariant(3600) << 0 << true;
        // Within the allowance for a clock behind the provider's.
        QTest::newRow("two minutes past") << QVariant(-120) << 0 << true;
        // With the row above, this places the allowance between the two: 120 seconds past is
        // accepted, 600 is not.
        QTest::newRow("ten minutes past") << QVariant(-600) << 0 << false;
        QTest::newRow("a day past") << QVariant(-86400) << 0 << false;
        // A token that names no expiry is refused, not taken as lasting for ever.
        QTest::newRow("no expiry") << QVariant() << 0 << false;
        // The machine's own clock decides.
        QTest::newRow("fresh, but the clock is two hours on") << QVariant(3600) << 7200 << false;
    }
    void anIdentityTokenPastItsExpiryFails()
    {
        QFETCH(QVariant, expiresIn);
        QFETCH(int, clockAheadSeconds);
        QFETCH(bool, accepted);
        // A null value becomes an empty optional, which asks the provider for a token without
        // "exp".
        identity->setExpiresIn(expiresIn.isNull() ? std::nullopt : std::optional<qint64>(expiresIn.toLongLong()));
        // Starts from the real time and adds the offset. In the last row the token has 3600
        // seconds left, but a clock 7200 ahead sees it as 3600 seconds past its expiry.
        const FixedClock clock(QDateTime::currentMSecsSinceEpoch() + qint64(clockAheadSeconds) * 1000);
        DesktopGoogleSignIn::Settings s = settings();
        // The settings keep only a pointer, so the clock is declared before the sign-in and
        // outlives it.
        s.clock = &clock;
        DesktopGoogleSignIn google(s);
        if (accepted)
            QCOMPARE(signIn(google).value_or(GoogleAccount()).id, QStringLiteral("google-uid-1"));
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, signIn(google));
    }

    void onlyAWebAddressIsKeptAsThePhoto_data()
    {
        QTest::addColumn<QString>("claimed");
        QTest::addColumn<QString>("userInfo");
        QTest::addColumn<QString>("kept");
        const QString script = QStringLiteral("javascript:alert(1)");
        const QString web = QStringLiteral("https://example.com/a.png");
        QTest::newRow("script claimed, none given") << script << QString() << QString();
        // A claimed photo that is turned down counts as missing, so the one in the user info takes
        // its place.
        QTest::newRow("script claimed, the user info's instead") << script << web << web;
        // The same test applies to the user info: its address gets no easier passage for being the
        // second choice.
        QTest::newRow("script in the user info") << QString() << script << QString();
        QTest::newRow("data address") << QStringLiteral("data:image/png;base64,iVBORw0KGgo=") << QString() << QString();
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << QString() << QString();
        // The scheme alone is not enough; an address without a host is dropped too.
        QTest::newRow("no host") << QStringLiteral("https:///a.png") << QString() << QString();
        QTest::newRow("plain http") << QStringLiteral("http://example.com/a.png") << QString() << QStringLiteral("http://example.com/a.png");
    }
    void onlyAWebAddressIsKeptAsThePhoto()
    {
        QFETCH(QString, claimed);
        QFETCH(QString, userInfo);
        QFETCH(QString, kept);
        // Id, name and email are filled in and agree in both sources, so the photo is the only
        // thing that can differ.
        identity->setClaims({QStringLiteral("google-uid-3"), QStringLiteral("Ada"), QStringLiteral("c@example.com"), claimed});
        identity->setUserInfo({QStringLiteral("google-uid-3"), QStringLiteral("Ada"), QStringLiteral("c@example.com"), userInfo});
        DesktopGoogleSignIn google(settings());
        const std::optional<GoogleAccount> account = signIn(google);
        // A photo that is turned down costs only the photo; the sign-in still succeeds.
        QVERIFY(account);
        QCOMPARE(account->photoUrl, kept);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestDesktopGoogleSignIn)
#include "tst_desktop_google_sign_in.moc"
