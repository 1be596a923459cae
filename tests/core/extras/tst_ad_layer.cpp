// The inert ad layer: the interstitial gate and its policy sources, the counters, the
// placement choice and the weight sync from the A/B payload.
#include "test_registry.h"
#include "../http/console_capture.h"
#include "core/ad/ad_frequency_policy.h"
#include "core/ad/ad_manager.h"
#include "core/ad/ad_placement_registry.h"
#include "core/ad/ad_utils.h"
#include "core/app/clock.h"
#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/ab_test_service.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "fake_config_api.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "test_service.h"

#include <QJsonDocument>
#include <QTest>

using TestEnv::await;

namespace {
// Both spans are in milliseconds, the unit of clock.nowMs(), so they can be subtracted from it
// directly.
constexpr qint64 minute = 60 * 1000;
// The qint64 type matters here: 30 of these days are 2,592,000,000 ms, which is more than a 32-bit
// int can hold.
constexpr qint64 adLayerDay = 24 * 60 * minute;
// The tests write these three keys to set up the gate and read them back to check the counters, so
// the texts must stay equal to the keys the ad code uses. A count is stored together with its day,
// as in "2026-03-01:2".
const QString dateCount = QStringLiteral("finishLessonAdDateCount");
const QString lastTime = QStringLiteral("finishLessonAdLastTime");
const QString splashTime = QStringLiteral("splashAdShowDateTime");

AdPlacementConfig entry(AdPlatformType platform, const QString &id, int weight)
{
    // The values are positional and three of the five are strings, so a changed field order could
    // still compile and put the id into the wrong field.
    return AdPlacementConfig{QString(), platform, QString(), id, weight};
}

// The global flavour shows no ads: every request ends at once and nothing is counted.
bool showsAds()
{
    // Tests ask this at run time and switch their expectations, so the same cases run under both
    // flavours.
    return Flavor::isChina();
}

// A stand-in network that counts what it is asked.
class CountingPlatform : public AdPlatform {
public:
    int shown = 0;
    // The count goes up before the coroutine ends, and nothing in it suspends, so a test can read
    // the number as soon as its own await is over.
    QCoro::Task<void> showInterstitial(QString) override
    {
        ++shown;
        co_return;
    }
    // The remaining requests finish at once and leave no trace, because the tests count
    // interstitials only.
    QCoro::Task<void> preloadInterstitial(QString, QString) override { co_return; }
    QCoro::Task<bool> showSplash() override { co_return true; }
    QCoro::Task<void> preloadNative(QString, int, int, QString) override { co_return; }
    QCoro::Task<QObject *> buildNativeView(QString, int, int) override { co_return nullptr; }
};
} // namespace

// QObject has to stay the first base, as moc requires. The slots share one pattern: init() builds
// fresh services around a fixed clock, a test writes stored values or placements, calls the ad
// code, and then compares storage, console lines or the chosen placement.
class TestAdLayer : public QObject, ConfigService {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // When this check fails, Qt Test skips the test functions instead of running them without
        // the service.
        QVERIFY(startConfigService());
    }

    // Qt Test runs this before each test function and again before each data row, so a row can
    // rely on keys being absent unless it writes them itself.
    void init()
    {
        // 2026-03-01 12:00 local time: far from midnight, so minutes back stay on the same day.
        clock.set(QDateTime(QDate(2026, 3, 1), QTime(12, 0)).toMSecsSinceEpoch());
        storage = std::make_shared<StorageService>(std::make_unique<MemorySecureStore>(),
                                                   TestEnv::freshPreferencesFile());
        // The storage is initialised before the services below are built on it.
        await(storage->init());
        auto &locator = ServiceLocator::instance();
        locator.put(storage);
        // The same fixed clock goes to this service and to AdManager, so both measure from the
        // same moment.
        locator.put(std::make_shared<UserStateService>(*storage, clock));
        // The locator holds the owning pointer. abTest is a plain pointer to the same object and
        // must not be used once cleanup() has cleared the locator.
        abTest = locator.put(std::make_shared<AbTestService>(*storage));
        // AdManager and the placement registry are process-wide, so new storage alone would not
        // remove the platforms, placements or clock left by an earlier test.
        AdManager::instance().resetForTesting();
        AdManager::instance().setClockForTesting(&clock);
        AdPlacementRegistry::resetForTesting();
    }

    void cleanup()
    {
        // Qt Test calls cleanup() even when a test returned early at a failed check, so leftovers
        // are removed in that case too.
        ServiceLocator::instance().clear();
        AdManager::instance().resetForTesting();
        // weightedPick() installs a random source that refers to one of its local variables. It
        // must be gone before another test selects a placement, and
        // weightedPickIsUniformOverTheTotal() needs the real source back.
        AdPlacementRegistry::resetForTesting();
    }

    // The rows sit on both sides of the limits: control allows 3 a day, 5 minutes apart, and
    // variant_b 1 a day, 120 minutes apart. Reaching the daily limit blocks, while reaching the
    // interval exactly lets the ad through.
    void interstitialGate_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("payload");      // the cached payload, "" for none
        QTest::addColumn<QString>("count");        // stored "finishLessonAdDateCount"; "today:" is replaced
        QTest::addColumn<qint64>("lastAgoMin");    // -1: no interstitial yet
        QTest::addColumn<qint64>("splashAgoMin");  // -1: no splash step
        QTest::addColumn<QString>("blockedBy");    // the gate's line, "" when allowed

        const QString control = QStringLiteral("control");
        // The LL suffix is needed because Qt Test checks each value against its column type at run
        // time; a plain -1 is an int and does not match qint64.
        QTest::newRow("control, nothing yet") << control << QString() << QString() << -1LL << -1LL << QString();
        QTest::newRow("control, 2 today") << control << QString() << QStringLiteral("today:2") << 30LL << -1LL << QString();
        // The numbers in the expected line are the stored count and then the limit.
        QTest::newRow("control, 3 today")
            << control << QString() << QStringLiteral("today:3") << -1LL << -1LL
            << QStringLiteral("[AdManager] 插屏拦截: 今日已达上限 3/3");
        // The date is the day before the one set in init(), so the 9 must not count. If the
        // clock's date changes, this text has to be looked at as well.
        QTest::newRow("yesterday's count is 0 today")
            << control << QString() << QStringLiteral("2026-02-28:9") << -1LL << -1LL << QString();
        // An unreadable number opens the gate instead of closing it.
        QTest::newRow("count unreadable is 0") << control << QString() << QStringLiteral("today:x") << -1LL << -1LL << QString();
        // One ad today is below the limit of 3, so only the interval can be what blocks here.
        QTest::newRow("4 min after an interstitial")
            << control << QString() << QStringLiteral("today:1") << 4LL << -1LL
            << QStringLiteral("[AdManager] 插屏拦截: 距上次插屏 4 分钟 < 5");
        // The comparison is strictly "less than": 5 < 5 is false, so the ad is allowed.
        QTest::newRow("5 min after an interstitial") << control << QString() << QStringLiteral("today:1") << 5LL << -1LL << QString();
        // A splash holds interstitials back for the same interval, even when no interstitial has
        // been shown.
        QTest::newRow("4 min after a splash")
            << control << QString() << QString() << -1LL << 4LL
            << QStringLiteral("[AdManager] 插屏拦截: 距上次开屏 4 分钟 < 5");
        QTest::newRow("5 min after a splash") << control << QString() << QString() << -1LL << 5LL << QString();
        // 200 minutes is well past the 120 of this variant, which leaves the daily count as the
        // only possible reason.
        QTest::newRow("variant_b: 1 a day")
            << QStringLiteral("variant_b") << QString() << QStringLiteral("today:1") << 200LL << -1LL
            << QStringLiteral("[AdManager] 插屏拦截: 今日已达上限 1/1");
        QTest::newRow("variant_b: 120 min apart")
            << QStringLiteral("variant_b") << QString() << QString() << -1LL << 119LL
            << QStringLiteral("[AdManager] 插屏拦截: 距上次开屏 119 分钟 < 120");
        // The limit is given as text and is still read as the number 4. The payload does not
        // mention the interval.
        const QString raised = QStringLiteral("{\"finishLessonAdDailyLimit\": \"4\"}");
        QTest::newRow("variant_b with payload: 4 a day")
            << QStringLiteral("variant_b") << raised << QStringLiteral("today:3") << 120LL << -1LL << QString();
        // Payload and variant are merged field by field: 3 is below the payload's limit of 4, but
        // the interval of 120 still comes from variant_b, so 119 minutes is too early.
        QTest::newRow("variant_b with payload: still 120 min")
            << QStringLiteral("variant_b") << raised << QStringLiteral("today:3") << 119LL << -1LL
            << QStringLiteral("[AdManager] 插屏拦截: 距上次插屏 119 分钟 < 120");
        // The broken text is dropped as a whole and the limit of variant_b remains, so one ad
        // today gives 1/1.
        QTest::newRow("payload that is no JSON leaves the built-in limits")
            << QStringLiteral("variant_b") << QStringLiteral("{oops") << QStringLiteral("today:1") << -1LL << -1LL
            << QStringLiteral("[AdManager] 插屏拦截: 今日已达上限 1/1");
    }

    void interstitialGate()
    {
        QFETCH(QString, variant);
        QFETCH(QString, payload);
        QFETCH(QString, count);
        QFETCH(qint64, lastAgoMin);
        QFETCH(qint64, splashAgoMin);
        QFETCH(QString, blockedBy);
        // Control rows set no override, so they also prove that control is what applies when
        // nothing has been chosen.
        if (variant != QLatin1String("control"))
            await(abTest->overrideVariant(AbTestService::adFrequencyPolicy, variant));
        // The payload is written straight into the cache key, so the gate is tested without any
        // fetch.
        if (!payload.isEmpty())
            await(storage->setString(QStringLiteral("abtest_v_ad_frequency_policy_payload"), payload));
        // The date comes from the fixed clock: "today:2" becomes "2026-03-01:2", while
        // "2026-02-28:9" contains no "today" and is stored unchanged.
        const QString today = clock.now().date().toString(QStringLiteral("yyyy-MM-dd"));
        if (!count.isEmpty())
            await(storage->setString(dateCount, QString(count).replace(QStringLiteral("today"), today)));
        // With -1 the key is not written at all, which is the state before the first ad.
        if (lastAgoMin >= 0)
            await(storage->setString(lastTime, ago(lastAgoMin)));
        if (splashAgoMin >= 0)
            await(storage->setString(splashTime, ago(splashAgoMin)));

        // Capturing starts after the set-up, so a line printed during the set-up cannot satisfy
        // the check below.
        ConsoleCapture console;
        // There is no showsAds() branch here: the gate has to give the same answer in both
        // flavours, even where no ad would follow.
        QCOMPARE(AdManager::instance().canShowInterstitialAd(), blockedBy.isEmpty());
        if (!blockedBy.isEmpty())
            QVERIFY2(console.lines().contains(blockedBy), qPrintable(console.lines().join(QLatin1Char('\n'))));
    }

    // The limit is 30 days after the first opening: 29 days still blocks and exactly 30 allows.
    // The rows of interstitialGate() write no such date and can still pass.
    void newUserIsNeverShownAnInterstitial()
    {
        await(storage->setInt(FramePrefs::firstOpenDate, clock.nowMs() - 29 * adLayerDay));
        ConsoleCapture console;
        QVERIFY(!AdManager::instance().canShowInterstitialAd());
        QVERIFY(console.lines().contains(QStringLiteral("[AdManager] 插屏拦截: 新用户蜜月期不展示")));
        // The second call uses the same AdManager without a reset, so the date has to be read
        // again on each call.
        await(storage->setInt(FramePrefs::firstOpenDate, clock.nowMs() - 30 * adLayerDay));
        QVERIFY(AdManager::instance().canShowInterstitialAd());
    }

    // The expected text names all six fields and prints null for an unset one, so each row also
    // shows which fields were left alone.
    void policyPayloadReaders_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("policy"); // the policy's text form; "" for none
        // The text "7" is read as 7, 9.8 is cut to 9 and not rounded to 10, and "TRUE" is accepted
        // in capitals.
        QTest::newRow("texts, decimals, capitals")
            << QStringLiteral("{\"splashDailyLimit\":\"7\",\"splashIntervalMinute\":9.8,\"hotLaunchEnabled\":\"TRUE\"}")
            << QStringLiteral("splashDailyLimit=7, splashIntervalMinute=9, finishLessonAdDailyLimit=null, "
                              "finishLessonAdIntervalMinute=null, hotLaunchEnabled=true, hotLaunchMinBackgroundMinute=null");
        // There is no partial reading: "7a" does not become 7 and true does not become 1. A bad
        // value unsets its own field only, and the result is still a policy.
        QTest::newRow("unreadable values stay unset")
            << QStringLiteral("{\"splashDailyLimit\":\"7a\",\"hotLaunchEnabled\":\"yes\",\"finishLessonAdDailyLimit\":true}")
            << QStringLiteral("splashDailyLimit=null, splashIntervalMinute=null, finishLessonAdDailyLimit=null, "
                              "finishLessonAdIntervalMinute=null, hotLaunchEnabled=null, hotLaunchMinBackgroundMinute=null");
        // The 0 must come out as false, which differs from null for a flag that was not given. The
        // escapes put a real line break and tab between the members.
        QTest::newRow("numbers and 0 as flags, control characters dropped")
            << QStringLiteral("{\"hotLaunchEnabled\":0,\n\t\"hotLaunchMinBackgroundMinute\":\"15\"}")
            << QStringLiteral("splashDailyLimit=null, splashIntervalMinute=null, finishLessonAdDailyLimit=null, "
                              "finishLessonAdIntervalMinute=null, hotLaunchEnabled=false, hotLaunchMinBackgroundMinute=15");
        // The text is valid JSON but not an object, so the result is no policy at all, unlike a
        // policy whose fields are all null.
        QTest::newRow("a list is no policy") << QStringLiteral("[1]") << QString();
        QTest::newRow("empty is no policy") << QString() << QString();
    }

    void policyPayloadReaders()
    {
        QFETCH(QString, payload);
        QFETCH(QString, policy);
        const auto parsed = AdFrequencyPolicy::parsePayload(payload);
        // A missing policy is compared as an empty text. This cannot hide a policy without values,
        // because that one still prints its field names.
        QCOMPARE(parsed ? parsed->toString() : QString(), policy);
    }

    // The unreadable payload makes one call produce all three kinds of line. The second call
    // changes nothing, so it must not print the effective line again.
    void policyLineIsPrintedOncePerChange()
    {
        await(storage->setString(QStringLiteral("abtest_v_ad_frequency_policy_payload"), QStringLiteral("{bad")));
        ConsoleCapture console;
        AdManager::instance().frequencyPolicy();
        AdManager::instance().frequencyPolicy();
        const QStringList effective = console.lines().filter(QStringLiteral("ad_frequency_policy effective"));
        QCOMPARE(effective.size(), 1);
        // hasPayload tells that a text is stored, not that it could be read, so it is true next to
        // a policy without values.
        QVERIFY(effective.first().startsWith(QStringLiteral(
            "[AdManager][AB] ad_frequency_policy effective: variant=control, hasPayload=true, policy={splashDailyLimit=null")));
        QVERIFY(console.any(QStringLiteral("[AdManager] parseAdFrequencyPayload error: ")));
        QVERIFY(console.any(QStringLiteral("[AdManager][AB] ad_frequency_policy payload from cache: {bad")));
    }

    void splashStepRecordsTimeAndDailyCount()
    {
        // No platform is registered, so the splash request reports false in either flavour.
        QCOMPARE(await(AdManager::instance().showSplashAd()), false);
        AdUtils::setSplashAdShowDateTime();
        // The step is in milliseconds: 12:00:00.000 plus 90,250 ms is 12:01:30.250, the time
        // expected below. The count reaches 2 because both calls fall on the same day.
        clock.advance(90 * 1000 + 250);
        AdUtils::setSplashAdShowDateTime();
        if (!showsAds()) {
            QVERIFY(!storage->containsKey(QStringLiteral("splashAdDateCount")));
            QVERIFY(!storage->containsKey(splashTime));
            return;
        }
        QCOMPARE(storage->getString(QStringLiteral("splashAdDateCount")), QStringLiteral("2026-03-01:2"));
        // Local time with milliseconds and no zone.
        QCOMPARE(storage->getString(splashTime), QStringLiteral("2026-03-01T12:01:30.250"));
    }

    // Nothing is registered or placed here. An attempt that shows no ad must not use up the daily
    // allowance or start the interval, so both keys have to stay absent.
    void requestsEndWithoutAnAdAndCountNothing()
    {
        ConsoleCapture console;
        await(AdUtils::preloadFinishLessonInterstitial());
        await(AdUtils::showFinishLessonInterstitial());
        await(AdManager::instance().preloadNativeAd(800));
        QCOMPARE(await(AdManager::instance().getNativeAdWidget(800)), nullptr);
        // The line appears exactly when the flavour shows ads; otherwise the request ends without
        // printing it.
        QCOMPARE(console.lines().contains(QStringLiteral("[AdManager] getNativeAdWidget: no config")), showsAds());
        QVERIFY(!storage->containsKey(dateCount));
        QVERIFY(!storage->containsKey(lastTime));
    }

    void aRegisteredPlatformShowsAndIsCounted()
    {
        // The test keeps its own shared pointer so that it can read the counter after handing the
        // platform over.
        auto platform = std::make_shared<CountingPlatform>();
        AdManager::instance().registerPlatform(AdPlatformType::tobid, platform);
        AdPlacementRegistry::setPlacement(AdPlacementRegistry::interstitial,
                                          {entry(AdPlatformType::tobid, QStringLiteral("slot-1"), 1)});
        await(AdUtils::showFinishLessonInterstitial());
        if (!showsAds()) {
            QCOMPARE(platform->shown, 0);
            QVERIFY(!storage->containsKey(dateCount));
            QVERIFY(!storage->containsKey(lastTime));
            return;
        }
        QCOMPARE(platform->shown, 1);
        QCOMPARE(storage->getString(dateCount), QStringLiteral("2026-03-01:1"));
        QCOMPARE(storage->getString(lastTime), QStringLiteral("2026-03-01T12:00:00.000"));
        // The gate now holds the next one back for five minutes.
        await(AdUtils::showFinishLessonInterstitial());
        // The clock has not moved, so 0 minutes have passed. The count of 1 is below 3, so it is
        // the interval that blocks.
        QCOMPARE(platform->shown, 1);
    }

    // The weights lie end to end from 0: with 70 and 30, draws 0 to 69 belong to "a" and 70 to 99
    // to "b". The rows test both ends of each range.
    void weightedPick_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("draw");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("70/30, 0") << 70 << 30 << 0 << QStringLiteral("a");
        QTest::newRow("70/30, 69") << 70 << 30 << 69 << QStringLiteral("a");
        QTest::newRow("70/30, 70") << 70 << 30 << 70 << QStringLiteral("b");
        QTest::newRow("70/30, 99") << 70 << 30 << 99 << QStringLiteral("b");
        // The total is 1500, so 1499 is the highest possible draw and falls into the range of "b",
        // 800 to 1499.
        QTest::newRow("beyond 1000 is drawn too") << 800 << 700 << 1499 << QStringLiteral("b");
        QTest::newRow("zero weight is no candidate") << 0 << 5 << 0 << QStringLiteral("b");
    }

    void weightedPick()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, draw);
        QFETCH(QString, chosen);
        // The value stays at -1 when the random source is never called, which the last check uses.
        int bound = -1;
        AdPlacementRegistry::setRandomSourceForTesting([&bound, draw](int total) {
            bound = total;
            return draw;
        });
        // The third entry has a weight but no placement id and must be left out. If it counted,
        // the 70/30 rows would ask for a draw below 150 instead of 100.
        AdPlacementRegistry::setPlacement(AdPlacementRegistry::native,
                                          {entry(AdPlatformType::adscope, QStringLiteral("a"), first),
                                           entry(AdPlatformType::tobid, QStringLiteral("b"), second),
                                           entry(AdPlatformType::tobid, QString(), 50)});
        QCOMPARE(AdPlacementRegistry::selectConfig(AdPlacementRegistry::native)->placementId, chosen);
        // With a first weight of 0 only "b" is left, and a single candidate is taken without a
        // draw.
        QCOMPARE(bound, first > 0 ? first + second : -1);
    }

    // This test uses the real random source. The total of 3000 matters: if draws stopped at 1000,
    // "a" would win about 2800 of the 4000 rounds.
    void weightedPickIsUniformOverTheTotal()
    {
        AdPlacementRegistry::setPlacement(AdPlacementRegistry::native,
                                          {entry(AdPlatformType::adscope, QStringLiteral("a"), 700),
                                           entry(AdPlatformType::tobid, QStringLiteral("b"), 2300)});
        int firsts = 0;
        const int rounds = 4000;
        for (int i = 0; i < rounds; ++i)
            firsts += AdPlacementRegistry::selectConfig(AdPlacementRegistry::native)->placementId
                      == QLatin1String("a");
        // 7/30 of the draws, within a margin far beyond chance.
        QVERIFY2(firsts > 800 && firsts < 1070, qPrintable(QString::number(firsts)));
    }

    // The adscope entry has weight 0, so a choice by weight could not return it; getting "a"
    // proves that the forced platform overrides the weights.
    void forcedPlatform()
    {
        AdPlacementRegistry::setPlacement(AdPlacementRegistry::native,
                                          {entry(AdPlatformType::adscope, QStringLiteral("a"), 0),
                                           entry(AdPlatformType::tobid, QStringLiteral("b"), 10)});
        AdPlacementRegistry::setPlacement(AdPlacementRegistry::interstitial,
                                          {entry(AdPlatformType::tobid, QStringLiteral("c"), 10)});
        ConsoleCapture console;
        AdPlacementRegistry::setForcedPlatform(AdPlatformType::adscope);
        // The choice is kept in storage under the platform's name, not only in memory.
        QCOMPARE(storage->getString(QStringLiteral("ad_forced_platform")), QStringLiteral("adscope"));
        QCOMPARE(AdPlacementRegistry::selectConfig(AdPlacementRegistry::native)->placementId, QStringLiteral("a"));
        QVERIFY(console.lines().contains(QStringLiteral("[AdAB] 广告位[native] 强制走 adscope, placementId=a")));
        // Forcing a platform does not empty a placement that lacks it: the choice falls back to
        // the weights, and the one entry left is used.
        QCOMPARE(AdPlacementRegistry::selectConfig(AdPlacementRegistry::interstitial)->placementId, QStringLiteral("c"));
        QVERIFY(console.lines().contains(QStringLiteral("[AdAB] 广告位[interstitial] 无 adscope 配置，回退到权重选择")));
        QVERIFY(console.lines().contains(QStringLiteral("[AdAB] 广告位[interstitial] 仅一个有效平台: tobid, placementId=c")));
        // Passing no platform removes the key instead of storing an empty text.
        AdPlacementRegistry::setForcedPlatform(std::nullopt);
        QVERIFY(!storage->containsKey(QStringLiteral("ad_forced_platform")));
        QVERIFY(console.lines().contains(QStringLiteral("[AdAB] 强制平台已设置为: 跟随线上")));
    }

    void weightsFollowTheAbPayload_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("tobidWeight");
        QTest::addColumn<QString>("line");
        // The payload leaves out adscope under "interstitial", so its weight of 5 must survive the
        // update.
        QTest::newRow("known placement updated, unknown ignored")
            << QStringLiteral("{\"interstitial\":{\"tobid\":90},\"splash\":{\"adscope\":1}}") << 90
            << QStringLiteral("[AdManager] syncAbConfigFromAbTest success: {\"interstitial\":{\"tobid\":90},\"splash\":{\"adscope\":1}}");
        // Unlike the frequency policy, weights do not accept numbers written as text. The old 10
        // stays, and the message gives only the length of the value.
        QTest::newRow("a weight that is no integer")
            << QStringLiteral("{\"interstitial\":{\"tobid\":\"90\"}}") << 10
            << QStringLiteral("[AdManager] syncAbConfigFromAbTest error: weight is not an integer: text of 2 characters");
        // Only the start of the message is given, since the rest depends on the JSON parser.
        QTest::newRow("not JSON") << QStringLiteral("{x") << 10 << QStringLiteral("[AdManager] syncAbConfigFromAbTest error: ");
    }

    void weightsFollowTheAbPayload()
    {
        QFETCH(QString, payload);
        QFETCH(int, tobidWeight);
        QFETCH(QString, line);
        AdPlacementRegistry::setPlacement(AdPlacementRegistry::interstitial,
                                          {entry(AdPlatformType::adscope, QStringLiteral("a"), 5),
                                           entry(AdPlatformType::tobid, QStringLiteral("b"), 10)});
        // The fake service hands out this assignment on the next fetch, so the payload takes the
        // real path through AbTestService.
        api->data().variants = {FakeConfigApi::assignment(AbTestService::adPlatformWeight,
                                                          QStringLiteral("v1"), payload)};
        ConsoleCapture console;
        // Where ads are shown, the fetch has to start the weight sync by itself; this test does
        // not call it in that case.
        await(abTest->fetchFromServer());
        if (!showsAds()) {
            // The fetch leaves the weights alone; reading them again still works.
            QVERIFY(console.lines().filter(QStringLiteral("syncAbConfigFromAbTest")).isEmpty());
            QCOMPARE(AdPlacementRegistry::placement(AdPlacementRegistry::interstitial).at(1).weight, 10);
            // The sync is started by hand so that the checks below apply to both flavours.
            AdManager::instance().syncAbConfigFromAbTest();
        }
        QVERIFY2(console.any(line), qPrintable(console.lines().join(QLatin1Char('\n'))));
        const auto entries = AdPlacementRegistry::placement(AdPlacementRegistry::interstitial);
        QCOMPARE(entries.at(0).weight, 5);
        QCOMPARE(entries.at(1).weight, tobidWeight);
    }

private:
    // The result has the same form as the stored times, local and without a zone: 4 minutes before
    // noon is "2026-03-01T11:56:00.000".
    QString ago(qint64 minutes) const
    {
        return QDateTime::fromMSecsSinceEpoch(clock.nowMs() - minutes * minute).toString(Qt::ISODateWithMs);
    }

    // AdManager is given the address of this clock, so it has to be a member that outlives init().
    FixedClock clock;
    std::shared_ptr<StorageService> storage;
    AbTestService *abTest = nullptr;
};

// The moc file is included below because a class with Q_OBJECT is defined in this .cpp file
// itself.
KESTROVA_TEST_GUILESS_MAIN(TestAdLayer)
#include "tst_ad_layer.moc"
