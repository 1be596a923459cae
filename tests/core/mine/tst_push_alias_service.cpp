// The push alias binding over a scripted client: when it asks the client, how it retries
// while there is no device token, and which alias a sign-out removes.
#include "test_registry.h"
#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/push_alias_service.h"
#include "core/service/storage_service.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QTest>
#include <stdexcept>

namespace {
// Handed to the service in place of its usual delay; the waits below are multiples of it, so they
// stay short and keep their proportion.
constexpr int retryDelayMs = 40;

// Answers from queues (the last answer repeats) and records every call.
class ScriptedPushClient : public PushClient {
public:
    // An answer of nullopt means that the device has no token yet. By default a token is there and
    // every alias is accepted, so a test changes only what it needs.
    QList<std::optional<QString>> tokens{QStringLiteral("token-abcd1234")};
    QList<bool> setResults{true};
    bool failTokenOnce = false;

    QList<qint64> tokenAskedAt;
    QStringList bound;
    QStringList removed;
    QElapsedTimer clock;

    ScriptedPushClient() { clock.start(); }

    // The time is noted before the answer is chosen, so a call that throws is counted too. The
    // exception travels in the task and comes out where it is awaited.
    QCoro::Task<std::optional<QString>> deviceToken() override
    {
        tokenAskedAt << clock.elapsed();
        if (failTokenOnce) {
            failTokenOnce = false;
            throw std::runtime_error("push client down");
        }
        co_return next(tokens);
    }
    QCoro::Task<bool> setAlias(QString alias, QString type) override
    {
        // Makes every test that binds also check the type, without a comparison of its own.
        if (type != PushAliasService::aliasType)
            throw std::logic_error("wrong alias type");
        // Recorded before the answer, so the list holds refused aliases as well as accepted ones.
        bound << alias;
        co_return next(setResults);
    }
    QCoro::Task<bool> removeAlias(QString alias, QString) override
    {
        removed << alias;
        co_return true;
    }

private:
    template <class T>
    static T next(QList<T> &queue)
    {
        // Takes answers from the front until one is left, which then repeats: {nullopt, "token-1"}
        // gives nullopt once and "token-1" from then on. The list must hold at least one answer.
        return queue.size() > 1 ? queue.takeFirst() : queue.first();
    }
};
} // namespace

// Each test stores a user id, calls bind() and reads what the scripted client recorded. The
// service takes the id from storage, so setUserId() alone changes nothing until the next bind or
// unbind. Retries run on a timer after bind() has returned, which is why tests poll for expected
// calls and wait several delays to show that no further one comes. Tests that need a binding skip
// themselves in the global flavour.
class TestPushAliasService : public QObject {
    Q_OBJECT

    std::shared_ptr<StorageService> storage;
    // Shared with the service, so the test can script it and read its records while the service
    // uses it.
    std::shared_ptr<ScriptedPushClient> client;
    std::unique_ptr<PushAliasService> service;

    void setUserId(const QString &id) { TestEnv::await(storage->setString(FramePrefs::userId, id)); }
    void bind() { TestEnv::await(service->bindCurrentUser()); }
    // Binding exists in the china flavour only.
    static bool bindsInThisFlavour() { return Flavor::isChina(); }

private Q_SLOTS:
    void init()
    {
        // The service is handed no storage of its own, so a fresh one is registered before it is
        // built.
        storage = TestEnv::putFreshStorage();
        client = std::make_shared<ScriptedPushClient>();
        service = std::make_unique<PushAliasService>(client, retryDelayMs);
    }
    void cleanup()
    {
        // The service goes while the locator is still filled, and with it any state of the
        // finished test.
        service.reset();
        ServiceLocator::instance().clear();
    }

    void bindsTheTrimmedUserIdOnce()
    {
        if (!bindsInThisFlavour())
            QSKIP("the global flavour binds no push alias");
        // The stored text keeps its spaces, so the second bind() must compare the trimmed id as
        // well, or it would bind again.
        setUserId(QStringLiteral("  10001 "));
        bind();
        QCOMPARE(client->bound, QStringList{QStringLiteral("10001")});
        QCOMPARE(service->boundUserId(), QStringLiteral("10001"));
        // The same user again asks the client nothing.
        bind();
        QCOMPARE(client->tokenAskedAt.size(), 1);
        QCOMPARE(client->bound.size(), 1);
    }

    void blankUserIdIsSkipped_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::newRow("missing") << QString();
        QTest::newRow("white space") << QStringLiteral(" \t ");
    }
    void blankUserIdIsSkipped()
    {
        QFETCH(QString, userId);
        // A null id leaves storage untouched, which tests a missing entry apart from one that
        // holds only white space.
        if (!userId.isNull())
            setUserId(userId);
        bind();
        QVERIFY(client->tokenAskedAt.isEmpty());
        QVERIFY(!service->boundUserId());
    }

    // The first attempt and three retries make four calls. The wait after them, four delays long,
    // would show a fifth.
    void withoutTokenRetriesThreeTimesThenOncePerCall()
    {
        if (!bindsInThisFlavour())
            QSKIP("the global flavour binds no push alias");
        client->tokens = {std::nullopt};
        setUserId(QStringLiteral("10001"));
        bind();
        QTRY_COMPARE(client->tokenAskedAt.size(), 4);
        QTest::qWait(retryDelayMs * 4);
        QCOMPARE(client->tokenAskedAt.size(), 4);
        // Only a lower bound, since a busy machine may fire late; the 5 ms allow for timers that
        // fire slightly early.
        for (int i = 1; i < 4; ++i)
            QVERIFY2(client->tokenAskedAt[i] - client->tokenAskedAt[i - 1] >= retryDelayMs - 5,
                     "retries come one delay apart");
        QVERIFY(client->bound.isEmpty());

        // Spent: a later refresh tries once and schedules nothing.
        bind();
        QTest::qWait(retryDelayMs * 3);
        QCOMPARE(client->tokenAskedAt.size(), 5);
        // The count stays at its limit after the extra call, so running out of retries does not
        // start a new round.
        QCOMPARE(service->retryCount(), PushAliasService::maxRetries);
    }

    void onlyASuccessfulBindingResetsTheRetries()
    {
        if (!bindsInThisFlavour())
            QSKIP("the global flavour binds no push alias");
        // Call by call: no token; then token-1 with the alias refused; then token-1 with the alias
        // accepted. That makes three token calls and two entries in bound.
        client->tokens = {std::nullopt, QStringLiteral("token-1")};
        client->setResults = {false, true};
        setUserId(QStringLiteral("10001"));
        bind();
        // No token, then a refused alias, then bound: two retries on the way.
        QTRY_COMPARE(client->bound.size(), 2);
        QCOMPARE(service->boundUserId(), QStringLiteral("10001"));
        // The count is back at zero only after the accepted alias; the token found on the second
        // call is not enough.
        QCOMPARE(service->retryCount(), 0);
        QTest::qWait(retryDelayMs * 3);
        QCOMPARE(client->tokenAskedAt.size(), 3);
    }

    void aClientFailureReachesTheCallerWithoutRetry()
    {
        if (!bindsInThisFlavour())
            QSKIP("the global flavour binds no push alias");
        client->failTokenOnce = true;
        setUserId(QStringLiteral("10001"));
        // An exception is treated differently from a missing token: it goes to the caller, and the
        // wait below shows that no retry was scheduled.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, bind());
        QTest::qWait(retryDelayMs * 3);
        QCOMPARE(client->tokenAskedAt.size(), 1);
        // The attempt is over: the next call binds.
        bind();
        QCOMPARE(client->bound, QStringList{QStringLiteral("10001")});
    }

    void anotherUsersAliasGoesFirst()
    {
        if (!bindsInThisFlavour())
            QSKIP("the global flavour binds no push alias");
        setUserId(QStringLiteral("10001"));
        bind();
        // The stored id now differs from the bound one, so the next bind() must remove 10001
        // before it can take 20002.
        setUserId(QStringLiteral("20002"));
        bind();
        QCOMPARE(client->removed, QStringList{QStringLiteral("10001")});
        QCOMPARE(client->bound, (QStringList{QStringLiteral("10001"), QStringLiteral("20002")}));
        QCOMPARE(service->boundUserId(), QStringLiteral("20002"));
    }

    void unbindRemovesTheBoundAliasEvenAfterTheIdChanged()
    {
        if (!bindsInThisFlavour())
            QSKIP("the global flavour binds no push alias");
        setUserId(QStringLiteral("10001"));
        bind();
        // The stored id is cleared before the unbinding, so the alias can come only from what the
        // service remembers as bound.
        setUserId(QString());
        TestEnv::await(service->unbindCurrentUser());
        QCOMPARE(client->removed, QStringList{QStringLiteral("10001")});
        QVERIFY(!service->boundUserId());
        // Neither a bound nor a stored id: nothing to remove.
        TestEnv::await(service->unbindCurrentUser());
        QCOMPARE(client->removed.size(), 1);
        // Never bound: the stored id is removed.
        setUserId(QStringLiteral("30003"));
        // With nothing remembered as bound, the stored id is the fallback.
        TestEnv::await(service->unbindCurrentUser());
        QCOMPARE(client->removed.last(), QStringLiteral("30003"));
    }

    void remindersAreDeliverableAndNothingIsAsked()
    {
        // The answer follows from the flavour alone: true for china, false for global, with no
        // call for a token.
        QCOMPARE(TestEnv::await(service->requestAndroidNotificationPermissionForReminder()), bindsInThisFlavour());
        QVERIFY(client->tokenAskedAt.isEmpty());
    }

    void theGlobalFlavourAsksTheClientNothing()
    {
        if (bindsInThisFlavour())
            QSKIP("the china flavour binds");
        setUserId(QStringLiteral("10001"));
        bind();
        TestEnv::await(service->unbindCurrentUser());
        // A retry would come one delay later, so the empty lists are checked only after two.
        QTest::qWait(retryDelayMs * 2);
        QVERIFY(client->tokenAskedAt.isEmpty());
        QVERIFY(client->bound.isEmpty());
        QVERIFY(client->removed.isEmpty());
    }

    void theReminderChoiceRegistersTheBindingOverAnyStandIn()
    {
        // Another implementation of the interface, registered first to show that an existing entry
        // of a different type is replaced.
        class StandIn : public PushNotificationService {
        public:
            QCoro::Task<void> bindCurrentUser() override { co_return; }
            QCoro::Task<void> unbindCurrentUser() override { co_return; }
            QCoro::Task<bool> requestAndroidNotificationPermissionForReminder() override { co_return false; }
        };
        auto &locator = ServiceLocator::instance();
        locator.put<PushNotificationService>(std::make_shared<StandIn>());
        PushNotificationService *registered = PushAliasService::ensureRegistered();
        QVERIFY(dynamic_cast<PushAliasService *>(registered));
        QCOMPARE(locator.find<PushNotificationService>(), registered);
        // A second call must return the same object; a new one would have forgotten which alias is
        // bound.
        QCOMPARE(PushAliasService::ensureRegistered(), registered);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestPushAliasService)
#include "tst_push_alias_service.moc"
