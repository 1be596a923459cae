// A/B assignments end to end against the loopback service: resolution order, overrides,
// stored payloads and the replies the fetch refuses.
#include "test_registry.h"
#include "../http/console_capture.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/service/ab_test_service.h"
#include "core/service/storage_service.h"
#include "fake_config_api.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "test_service.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using TestEnv::await;

namespace {
// The assignments an AbTestService fetches are checked in the three places they show: its answers,
// the preference store and the update event. A variant is looked up by experiment key; the store
// keeps it under "abtest_v_" plus the key, its payload under the same name with "_payload", and a
// local override's lock under "abtest_lock_" plus the key. Each test starts with a new preference
// file and no assignments, and sets the server's list or scripts a raw reply before it fetches.
// Calling restart() drops what was in memory and keeps the file, which tells stored state from
// remembered state.
const QString ai = AbTestService::aiScheduleEntry;
const QString policy = AbTestService::adFrequencyPolicy;
const QString weight = AbTestService::adPlatformWeight;
} // namespace

class TestAbTestService : public QObject, ConfigService {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startConfigService());
        // Subscribed once for the whole class, outside the service locator that restart() clears;
        // init just sets the counter back.
        EventBus::bus().on(Events::abtestUpdated, [this](const QVariant &) { ++events; });
    }

    void init()
    {
        // The file must be chosen before restart(), which opens the storage on it. A new one for
        // each test keeps stored variants and locks from reaching the next.
        prefsFile = TestEnv::freshPreferencesFile();
        restart();
        api->data().variants = {};
        // Forgetting earlier requests lets a test count its own fetches.
        service.clearLog();
        events = 0;
    }

    // abTest points to an object registered with the locator, so it is not to be used again until
    // init has called restart().
    void cleanup() { ServiceLocator::instance().clear(); }

    void nothingReceivedAnswersControl()
    {
        // The failing reply makes this a run that has never received an assignment.
        service.script(AbTestService::fetchPath, TestService::raw(500, "down"));
        ConsoleCapture console;
        await(abTest->fetchFromServer());
        QVERIFY(console.lines().contains(QStringLiteral("[ABTest] fetchFromServer empty response")));
        for (const QString &key : {ai, policy, weight}) {
            QCOMPARE(abTest->getVariant(key), QStringLiteral("control"));
            // "control" is also what an unknown experiment answers, so hasResolvedVariant is what
            // tells a default from an assignment.
            QVERIFY(!abTest->hasResolvedVariant(key));
        }
        QCOMPARE(events, 0);
    }

    void fetchKeepsAssignmentsInMemoryAndStore()
    {
        // One assignment comes without a payload and one with, to compare how the two are kept.
        api->data().variants = {FakeConfigApi::assignment(ai, QStringLiteral("variant_a")),
                                FakeConfigApi::assignment(policy, QStringLiteral("variant_b"),
                                                          QStringLiteral("{\"a\":1}"))};
        ConsoleCapture console;
        await(abTest->fetchFromServer());
        QCOMPARE(service.countOf(AbTestService::fetchPath), 1);
        QCOMPARE(service.requestsTo(AbTestService::fetchPath).first().method, QStringLiteral("POST"));
        QVERIFY(console.lines().contains(QStringLiteral("[ABTest] fetchFromServer success, count=2")));
        // The line names a payload only when one came; compare the next check.
        QVERIFY(console.lines().contains(QStringLiteral("[ABTest] ai_schedule_entry assigned: variant=variant_a")));
        QVERIFY(console.lines().contains(QStringLiteral(
            "[ABTest] ad_frequency_policy assigned: variant=variant_b, payload={\"a\":1}")));
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("variant_a"));
        QCOMPARE(abTest->getPayload(policy), std::optional<QString>(QStringLiteral("{\"a\":1}")));
        // No payload sent gives nullopt, which differs from the empty text that an empty payload
        // gives.
        QCOMPARE(abTest->getPayload(ai), std::nullopt);
        QCOMPARE(storage->getString(QStringLiteral("abtest_v_ad_frequency_policy")), QStringLiteral("variant_b"));
        QCOMPARE(storage->getString(QStringLiteral("abtest_v_ad_frequency_policy_payload")),
                 QStringLiteral("{\"a\":1}"));
        // An absent payload does not leave an empty entry in the store either.
        QVERIFY(!storage->containsKey(QStringLiteral("abtest_v_ai_schedule_entry_payload")));
        // Two assignments arrived but the event is sent once: it marks the fetch, not the single
        // experiment.
        QCOMPARE(events, 1);

        // The next run answers from the store before its first fetch; payloads are memory only.
        restart();
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("variant_a"));
        QVERIFY(abTest->hasResolvedVariant(ai));
        // The payload is still in the file, as checked above, yet getPayload does not read it from
        // there.
        QCOMPARE(abTest->getPayload(policy), std::nullopt);
    }

    void overrideWinsOverFetchesAndRestartsUntilCleared()
    {
        // A payload left in the store beforehand shows below that neither the override, the
        // skipped fetch nor the clearing touches it.
        await(storage->setString(QStringLiteral("abtest_v_ai_schedule_entry_payload"), QStringLiteral("old")));
        await(abTest->overrideVariant(ai, QStringLiteral("variant_a")));
        QCOMPARE(events, 1);
        // The server now disagrees with the override and also sends a payload, so anything taken
        // over by mistake would show.
        api->data().variants = {FakeConfigApi::assignment(ai, QStringLiteral("control"), QStringLiteral("new"))};
        ConsoleCapture console;
        await(abTest->fetchFromServer());
        QVERIFY(console.lines().contains(QStringLiteral(
            "[ABTest] skip server assignment because local override exists: experiment=ai_schedule_entry")));
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("variant_a"));
        // The assignment is skipped as a whole: its payload reaches neither memory nor the store.
        QCOMPARE(abTest->getPayload(ai), std::nullopt);
        QCOMPARE(storage->getString(QStringLiteral("abtest_v_ai_schedule_entry")), QStringLiteral("variant_a"));
        QCOMPARE(storage->getString(QStringLiteral("abtest_v_ai_schedule_entry_payload")), QStringLiteral("old"));

        // The lock is in the preference file, so the new service still honours the override and
        // skips the server's "control" again.
        restart();
        await(abTest->fetchFromServer());
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("variant_a"));

        // Clearing drops the stored server assignment too: "control" until the next fetch.
        events = 0;
        // This removes the lock and the stored variant and sends one event, but leaves the stored
        // payload.
        await(abTest->clearOverride(ai));
        QCOMPARE(events, 1);
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("control"));
        QVERIFY(!abTest->hasResolvedVariant(ai));
        QVERIFY(!storage->containsKey(QStringLiteral("abtest_lock_ai_schedule_entry")));
        QCOMPARE(storage->getString(QStringLiteral("abtest_v_ai_schedule_entry_payload")), QStringLiteral("old"));
        // With the lock gone the server's assignment is accepted. The answer is "control" as
        // before, but it now counts as resolved.
        await(abTest->fetchFromServer());
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("control"));
        QVERIFY(abTest->hasResolvedVariant(ai));
    }

    // Lock over memory over stored over "control", memory and store disagreeing.
    void resolutionOrder()
    {
        const QString stored = QStringLiteral("abtest_v_ai_schedule_entry");
        const QString lock = QStringLiteral("abtest_lock_ai_schedule_entry");
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("control"));

        // The value is written past the service, which was built earlier, so getVariant has to
        // read the store when it is called.
        await(storage->setString(stored, QStringLiteral("variant_stored")));
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("variant_stored"));

        api->data().variants = {FakeConfigApi::assignment(ai, QStringLiteral("variant_memory"))};
        await(abTest->fetchFromServer());
        // The fetch has just written variant_memory to the store as well. Putting the old text
        // back makes the two disagree, so the next answer shows which one wins.
        await(storage->setString(stored, QStringLiteral("variant_stored")));
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("variant_memory"));

        // The lock is a mere flag: its "1" is not the answer. It makes the stored variant win over
        // the one in memory.
        await(storage->setString(lock, QStringLiteral("1")));
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("variant_stored"));
    }

    void emptyPayloadKeepsTheStoredOne()
    {
        await(storage->setString(QStringLiteral("abtest_v_ad_platform_weight_payload"), QStringLiteral("{\"old\":1}")));
        // The variant is accepted with an empty payload. Memory takes the empty text, while the
        // store keeps its older payload.
        api->data().variants = {FakeConfigApi::assignment(weight, QStringLiteral("any"), QString())};
        await(abTest->fetchFromServer());
        QCOMPARE(abTest->getPayload(weight), std::optional<QString>(QString()));
        QCOMPARE(storage->getString(QStringLiteral("abtest_v_ad_platform_weight_payload")),
                 QStringLiteral("{\"old\":1}"));
    }

    void emptyListEmptiesMemoryAndStillNotifies()
    {
        api->data().variants = {FakeConfigApi::assignment(ai, QStringLiteral("variant_a"), QStringLiteral("p"))};
        await(abTest->fetchFromServer());
        api->data().variants = {};
        // Reset after the first fetch, so the one event counted below comes from the empty list.
        events = 0;
        ConsoleCapture console;
        await(abTest->fetchFromServer());
        QVERIFY(console.lines().contains(QStringLiteral("[ABTest] fetchFromServer success, count=0")));
        QCOMPARE(events, 1);
        // Payloads are answered from memory, which the empty list has cleared, so nothing is left
        // of "p".
        QCOMPARE(abTest->getPayload(ai), std::nullopt);
        // An experiment the server stopped listing answers from its stored variant.
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("variant_a"));
    }

    void elements_data()
    {
        // Each row is one server list and its outcome: a line that must be printed, whether the
        // event is sent, and what is answered and stored for ai_schedule_entry.
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("line");       // a console line the fetch prints
        QTest::addColumn<bool>("notified");
        QTest::addColumn<QString>("aiVariant");  // "control" when not taken
        QTest::addColumn<bool>("aiStored");

        // The count in the log is the number of elements received, not of those taken: here it is
        // 2 although one is skipped.
        QTest::newRow("no variantName: skipped whole, payload too")
            << QByteArray(R"([{"experimentKey":"ad_platform_weight","payload":"{}"},
                             {"experimentKey":"ai_schedule_entry","variantName":"variant_a"}])")
            << QStringLiteral("[ABTest] fetchFromServer success, count=2") << true
            << QStringLiteral("variant_a") << true;
        QTest::newRow("null key and a non-object are skipped")
            << QByteArray(R"([3, "x", {"experimentKey":null,"variantName":"v"},
                             {"experimentKey":"ai_schedule_entry","variantName":"variant_a"}])")
            << QStringLiteral("[ABTest] fetchFromServer success, count=4") << true
            << QStringLiteral("variant_a") << true;
        // QSettings reads a slash in a key as a group separator, so "a/b" would not be stored as a
        // plain name.
        QTest::newRow("a key unfit for a preference name is skipped")
            << QByteArray(R"([{"experimentKey":"a/b","variantName":"v","payload":"p"},
                             {"experimentKey":"ai_schedule_entry","variantName":"variant_a"}])")
            << QStringLiteral("[ABTest] skip server assignment with unusable experiment key: a/b")
            << true << QStringLiteral("variant_a") << true;
        // A wrong type ends the fetch with an error instead of skipping the element. What came
        // before stays in memory and in the store, but the update event is not sent.
        QTest::newRow("a variant that is no text stops at that element")
            << QByteArray(R"([{"experimentKey":"ai_schedule_entry","variantName":"variant_a"},
                             {"experimentKey":"ad_frequency_policy","variantName":2}])")
            << QStringLiteral("[ABTest] fetchFromServer error: variantName is not a text: number of 1 characters") << false
            << QStringLiteral("variant_a") << true;
        // The variant enters memory before the payload's type is looked at, and the store is
        // written after it. The failure falls in between, so the variant is answered now but would
        // be gone after a restart.
        QTest::newRow("a payload that is no text: variant in memory, not stored")
            << QByteArray(R"([{"experimentKey":"ai_schedule_entry","variantName":"variant_a","payload":{"a":1}}])")
            << QStringLiteral("[ABTest] fetchFromServer error: payload is not a text: map of 1 keys") << false
            << QStringLiteral("variant_a") << false;
    }

    void elements()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, line);
        QFETCH(bool, notified);
        QFETCH(QString, aiVariant);
        QFETCH(bool, aiStored);
        // Parsed first and then served as the reply's list, so elements of the wrong type reach
        // the service as they are.
        api->data().variants = QJsonDocument::fromJson(list).array();
        ConsoleCapture console;
        await(abTest->fetchFromServer());
        // On failure the printed lines are shown, since a missing line alone says little about
        // what happened instead.
        QVERIFY2(console.lines().contains(line), qPrintable(console.lines().join(QLatin1Char('\n'))));
        QCOMPARE(events, notified ? 1 : 0);
        QCOMPARE(abTest->getVariant(ai), aiVariant);
        QCOMPARE(storage->containsKey(QStringLiteral("abtest_v_ai_schedule_entry")), aiStored);
        // These checks hold for each row: the payload of an element without a variant is dropped
        // with it, and a variant that is a number is not stored.
        QVERIFY(!storage->containsKey(QStringLiteral("abtest_v_ad_platform_weight_payload")));
        QVERIFY(!storage->containsKey(QStringLiteral("abtest_v_ad_frequency_policy")));
        QCOMPARE(abTest->getPayload(weight), std::nullopt);
        // The file is opened separately to see its real keys. A slash in one would mean that an
        // experiment key had created a group.
        const QStringList keys = QSettings(prefsFile, QSettings::IniFormat).allKeys();
        QVERIFY2(!keys.join(QLatin1Char(',')).contains(QLatin1Char('/')), qPrintable(keys.join(QLatin1Char(','))));
    }

    void refusedReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");
        // A non-zero code, an HTTP error and an empty body end in the same log line, as none of
        // them gives the fetch a response to look at.
        QTest::newRow("server code") << 200 << QByteArray(R"({"code":5,"msg":"no","data":[]})")
                                     << QStringLiteral("[ABTest] fetchFromServer empty response");
        QTest::newRow("HTTP 500") << 500 << QByteArray("boom")
                                  << QStringLiteral("[ABTest] fetchFromServer empty response");
        QTest::newRow("empty body") << 200 << QByteArray()
                                    << QStringLiteral("[ABTest] fetchFromServer empty response");
        // The body is valid JSON but not a map, so it is logged as it came.
        QTest::newRow("a list as body") << 200 << QByteArray("[1]")
                                        << QStringLiteral("[ABTest] fetchFromServer invalid response: [1]");
        // The code has to be a number: the text "0" is refused, although the log line prints it
        // just like the number.
        QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"0","data":[]})")
                                      << QStringLiteral("[ABTest] fetchFromServer failed: code=0, data=[]");
        // The code alone is not enough; the data must be a list as well.
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"code":0,"data":{"a":1}})")
                                         << QStringLiteral("[ABTest] fetchFromServer failed: code=0, data={\"a\":1}");
    }

    void refusedReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        api->data().variants = {FakeConfigApi::assignment(ai, QStringLiteral("variant_a"))};
        // An accepted fetch comes first so that there is an assignment the refused reply could
        // wrongly wipe out.
        await(abTest->fetchFromServer());
        events = 0;
        // Scripted after the first fetch, which has to be answered from the variants above.
        service.script(AbTestService::fetchPath, TestService::raw(status, body, "application/json"));
        ConsoleCapture console;
        await(abTest->fetchFromServer());
        QVERIFY2(console.lines().contains(line), qPrintable(console.lines().join(QLatin1Char('\n'))));
        QCOMPARE(events, 0);
        // The previous assignments stay in force.
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("variant_a"));
    }

    void exposureReportsTheVariantInForce()
    {
        await(abTest->overrideVariant(ai, QStringLiteral("variant_a")));
        // A spy records signals from its construction on, so it has to exist before the exposure
        // is tracked.
        QSignalSpy spy(abTest, &AbTestService::exposureTracked);
        abTest->trackExposure(ai);
        QCOMPARE(spy.size(), 1);
        // The signal's second argument is the variant, here the overridden one, with no fetch
        // made.
        QCOMPARE(spy.first().at(1).toString(), QStringLiteral("variant_a"));
    }

private:
    // A new process over the same preference file.
    void restart()
    {
        // The order matters: the old services leave the locator, then the storage is opened on the
        // same file, and the new AbTestService is built on it. What was only in memory is lost,
        // what is in the file remains.
        ServiceLocator::instance().clear();
        storage = TestEnv::putFreshStorage(prefsFile);
        abTest = ServiceLocator::instance().put(std::make_shared<AbTestService>(*storage));
    }

    QString prefsFile;
    // Held here as well, so tests can read and write the store directly, past the service.
    std::shared_ptr<StorageService> storage;
    // Replaced by each restart(), so a copy of this pointer taken earlier must not be used
    // afterwards.
    AbTestService *abTest = nullptr;
    // Counts update events; tests set it to 0 to measure a single step.
    int events = 0;
};

KESTROVA_TEST_GUILESS_MAIN(TestAbTestService)
#include "tst_ab_test_service.moc"
