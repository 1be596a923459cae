/*
 * Decides whether an ad may appear, picks the placement entry for it and hands the request to the
 * adapter registered for that entry's platform. Interstitial requests first pass a gate that
 * compares day counts and last-shown times in storage with the current limits. Those limits are
 * resolved in layers: payload fields override the variant's, and m_config fills what both leave
 * unset. Platform weights take a separate path, from their own A/B payload into the placement
 * registry. Storage and the A/B service may be absent, in which case counts read as 0, times as
 * unknown and the variant as control.
 */
#include "core/ad/ad_manager.h"

#include "core/ad/ad_placement_registry.h"
#include "core/ad/ad_prefs.h"
#include "core/app/clock.h"
#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/ab_test_service.h"
#include "core/service/server_config_prefs.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "core/util/console.h"

#include <QJsonDocument>
#include <stdexcept>

namespace {
constexpr int nativeMargin = 32;

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The compact form keeps the whole object on a single console line.
QString mapText(const QJsonObject &map)
{
    return QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact));
}
} // namespace

AdManager &AdManager::instance()
{
    // Built on the first call; the language makes this initialisation happen once even with
    // several threads.
    static AdManager manager;
    return manager;
}

AdManager::AdManager()
    : m_clock(&Clock::system())
{
}

StorageService *AdManager::storage() const
{
    // Looked up on each call and not kept, so callers must check for null every time.
    return locate<StorageService>();
}

QDateTime AdManager::now() const
{
    return m_clock->now();
}

QString AdManager::todayText() const
{
    // This text is both written into the day counters and compared with them, so changing the
    // format makes counts already stored read as 0.
    return now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

qint64 AdManager::todayCount(const QString &key) const
{
    auto *store = storage();
    if (!store)
        return 0;
    // The counter resets without a write: a value ending in ":3" gives 3 on the day it names and 0
    // on the next. An unset key splits into one part and also gives 0.
    const QStringList parts = store->getString(key).split(QLatin1Char(':'));
    if (parts.size() != 2 || parts.at(0) != todayText())
        return 0;
    bool ok = false;
    const qint64 count = parts.at(1).toLongLong(&ok);
    return ok ? count : 0;
}

std::optional<qint64> AdManager::minutesSince(const QString &key) const
{
    auto *store = storage();
    if (!store)
        return std::nullopt;
    const QDateTime then = QDateTime::fromString(store->getString(key), Qt::ISODateWithMs);
    if (!then.isValid())
        return std::nullopt;
    // Integer division drops the started minute, so 119999 ms count as 1 minute.
    return then.msecsTo(now()) / 60000;
}

// The returned pointer is borrowed; the map keeps the adapter alive until it is replaced or the
// map is cleared.
AdPlatform *AdManager::platform(AdPlatformType type) const
{
    const auto it = m_platforms.find(type);
    return it == m_platforms.end() ? nullptr : it->second.get();
}

// A second registration for the same type replaces the first.
void AdManager::registerPlatform(AdPlatformType type, std::shared_ptr<AdPlatform> platform)
{
    m_platforms[type] = std::move(platform);
}

QString AdManager::userId() const
{
    auto *store = storage();
    return store ? store->getString(FramePrefs::userId) : QString();
}

// Does not pass the interstitial gate and records nothing; the time and count are written by
// setSplashAdShowDateTime, which has to be called separately.
QCoro::Task<bool> AdManager::showSplashAd()
{
    if (Flavor::isGlobal() || !m_splashPlatform)
        co_return false;
    AdPlatform *splash = platform(*m_splashPlatform);
    if (!splash)
        co_return false;
    co_return co_await splash->showSplash();
}

void AdManager::setSplashAdShowDateTime()
{
    auto *store = storage();
    if (Flavor::isGlobal() || !store)
        return;
    const qint64 count = todayCount(AdPrefs::splashAdDateCount);
    // canShowInterstitialAd reads this time as well, so a launch-screen step also holds back the
    // next interstitial.
    store->setString(AdPrefs::splashAdShowDateTime, now().toString(Qt::ISODateWithMs));
    store->setString(AdPrefs::splashAdDateCount,
                     todayText() + QLatin1Char(':') + QString::number(count + 1));
}

QCoro::Task<void> AdManager::showInterstitialAd()
{
    if (Flavor::isGlobal() || !canShowInterstitialAd())
        co_return;
    const auto config = AdPlacementRegistry::selectConfig(AdPlacementRegistry::interstitial);
    if (!config)
        co_return;
    if (AdPlatform *target = platform(config->platform)) {
        // Recorded before the await, so a second request that arrives while the ad is still on
        // screen already meets the new count and time. It sits inside the platform check so that a
        // request with no adapter uses up none of the day's limit.
        markInterstitialAdShown();
        co_await target->showInterstitial(config->placementId);
    }
}

QCoro::Task<void> AdManager::preloadInterstitialAd()
{
    // Uses the same gate as showing, so nothing is loaded that could not be shown now. Preloading
    // itself is not counted.
    if (Flavor::isGlobal() || !canShowInterstitialAd())
        co_return;
    const auto config = AdPlacementRegistry::selectConfig(AdPlacementRegistry::interstitial);
    if (!config)
        co_return;
    if (AdPlatform *target = platform(config->platform))
        co_await target->preloadInterstitial(config->placementId, userId());
}

QCoro::Task<void> AdManager::preloadNativeAd(int windowWidth)
{
    // Native ads skip the interstitial gate and its counters; only the flavor, the entry and the
    // adapter decide.
    if (Flavor::isGlobal())
        co_return;
    const auto config = AdPlacementRegistry::selectConfig(AdPlacementRegistry::native);
    if (!config)
        co_return;
    if (AdPlatform *target = platform(config->platform)) {
        const int width = windowWidth - nativeMargin;
        // Multiplying first matters in integer arithmetic, as 160 / 320 alone would be 0. A window
        // of 392 gives a width of 360 and a height of 57600 / 320 = 180.
        co_await target->preloadNative(config->placementId, width, width * 160 / 320, userId());
    }
}

QCoro::Task<QObject *> AdManager::getNativeAdWidget(int windowWidth)
{
    if (Flavor::isGlobal())
        co_return nullptr;
    const auto config = AdPlacementRegistry::selectConfig(AdPlacementRegistry::native);
    if (!config) {
        Console::line(QStringLiteral("[AdManager] getNativeAdWidget: no config"));
        co_return nullptr;
    }
    AdPlatform *target = platform(config->platform);
    if (!target) {
        Console::line(QStringLiteral("[AdManager] getNativeAdWidget: platform ")
            + AdPlatformTypes::textForm(config->platform) + QStringLiteral(" not found"));
        co_return nullptr;
    }
    Console::line(QStringLiteral("[AdManager] getNativeAdWidget: using ")
        + AdPlatformTypes::name(config->platform) + QStringLiteral(", placementId=")
        + config->placementId);
    // Keep this size equal to the one in preloadNativeAd, so that the view is requested at the
    // size that was preloaded.
    const int width = windowWidth - nativeMargin;
    co_return co_await target->buildNativeView(config->placementId, width, width * 160 / 320);
}

// Takes the payload held by the A/B service, or else the copy in storage, and passes its object to
// the registry. Standard exceptions from any step end in the log and do not reach the caller.
void AdManager::syncAbConfigFromAbTest()
{
    try {
        std::optional<QString> payload;
        if (auto *abTest = AbTestService::to())
            payload = abTest->getPayload(AbTestService::adPlatformWeight);
        if (!payload || payload->isEmpty()) {
            // An empty payload is turned into an unset one, so the later check has a single state
            // to test for "nothing found".
            payload.reset();
            if (auto *store = storage()) {
                const QString cached =
                    store->getString(ServerConfigPrefs::abTestPayload(AbTestService::adPlatformWeight));
                if (!cached.isEmpty())
                    payload = cached;
            }
        }
        if (!payload) {
            Console::line(QStringLiteral(
                "[AdManager] syncAbConfigFromAbTest: no payload for ad_platform_weight"));
            return;
        }
        // Cleaned before both logging and parsing, so the console shows the exact text the parser
        // receives.
        const QString text = AdFrequencyPolicy::stripControlCharacters(*payload);
        Console::line(QStringLiteral("[AdManager] syncAbConfigFromAbTest payload: ") + text);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        // Caught below, so text that does not parse is logged and the current weights stay in
        // force.
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error(error.errorString().toStdString());
        // Valid JSON of another kind, such as an array, changes no weights and prints no success
        // line.
        if (!document.isObject())
            return;
        updateAbConfig(document.object());
        Console::line(QStringLiteral("[AdManager] syncAbConfigFromAbTest success: ")
            + mapText(document.object()));
    } catch (const std::exception &error) {
        Console::line(QStringLiteral("[AdManager] syncAbConfigFromAbTest error: ")
            + QString::fromUtf8(error.what()));
    }
}

void AdManager::updateAbConfig(const QJsonObject &weights)
{
    Console::line(QStringLiteral("[AdManager] updateAbConfig: ") + mapText(weights));
    AdPlacementRegistry::updateFromServer(weights);
}

// Falls back to control when the service is absent or throws. That variant sets no limits, so
// payload and m_config decide alone.
QString AdManager::adFrequencyVariant()
{
    try {
        if (auto *abTest = AbTestService::to())
            return abTest->getVariant(AbTestService::adFrequencyPolicy);
    } catch (const std::exception &error) {
        Console::line(QStringLiteral("[AdManager] getAdFrequencyVariant error: ")
            + QString::fromUtf8(error.what()));
    }
    return AbTestService::control;
}

// Prefers the service's payload to the stored copy and treats an empty string in either place as
// absent. The text is returned uncleaned, since parsePayload strips it.
std::optional<QString> AdManager::adFrequencyPayload()
{
    try {
        if (auto *abTest = AbTestService::to()) {
            const auto payload = abTest->getPayload(AbTestService::adFrequencyPolicy);
            if (payload && !payload->isEmpty()) {
                Console::line(
                    QStringLiteral("[AdManager][AB] ad_frequency_policy payload from memory: ")
                    + *payload);
                return payload;
            }
        }
        if (auto *store = storage()) {
            const QString cached =
                store->getString(ServerConfigPrefs::abTestPayload(AbTestService::adFrequencyPolicy));
            if (!cached.isEmpty()) {
                Console::line(
                    QStringLiteral("[AdManager][AB] ad_frequency_policy payload from cache: ")
                    + cached);
                return cached;
            }
        }
    } catch (const std::exception &error) {
        Console::line(QStringLiteral("[AdManager] getAdFrequencyPayload error: ")
            + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

// Turns a parse failure into "no payload", so a broken payload leaves the variant's limits working
// instead of making the gate throw.
std::optional<AdFrequencyPolicy>
AdManager::parseAdFrequencyPayload(const std::optional<QString> &payload)
{
    if (!payload)
        return std::nullopt;
    try {
        return AdFrequencyPolicy::parsePayload(*payload);
    } catch (const std::exception &error) {
        Console::line(QStringLiteral("[AdManager] parseAdFrequencyPayload error: ")
            + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

AdFrequencyPolicy AdManager::frequencyPolicy()
{
    const QString variant = adFrequencyVariant();
    AdFrequencyPolicy policy = AdFrequencyPolicy::forVariant(variant);
    const std::optional<QString> payload = adFrequencyPayload();
    // The payload is the argument of merge because the argument's fields win. For variant_a, a
    // payload of {"finishLessonAdDailyLimit": 6} raises that limit from 2 to 6 and keeps the 60
    // minute interval.
    if (const auto fromPayload = parseAdFrequencyPayload(payload))
        policy = policy.merge(*fromPayload);
    logAdFrequencyPolicy(variant, payload, policy);
    return policy;
}

void AdManager::logAdFrequencyPolicy(const QString &variant, const std::optional<QString> &payload,
                                     const AdFrequencyPolicy &policy)
{
    const QString signature = variant + QLatin1Char('|') + payload.value_or(QStringLiteral("null"))
                              + QLatin1Char('|') + policy.toString();
    // One gate check can resolve the policy twice, once per limit, so the line is printed only
    // when variant, payload or result differs from the last one logged.
    if (signature == m_lastPolicySignature)
        return;
    m_lastPolicySignature = signature;
    Console::line(QStringLiteral("[AdManager][AB] ad_frequency_policy effective: variant=")
        + variant + QStringLiteral(", hasPayload=") + flag(payload && !payload->isEmpty())
        + QStringLiteral(", policy={") + policy.toString() + QLatin1Char('}'));
}

qint64 AdManager::effectiveFinishLessonAdDailyLimit()
{
    // Resolved afresh on each call, so a new variant or payload counts from the next check on. The
    // m_config value applies only if neither sets the field.
    return frequencyPolicy().finishLessonAdDailyLimit.value_or(m_config.finishLessonAdDailyLimit);
}

qint64 AdManager::effectiveFinishLessonAdIntervalMinute()
{
    return frequencyPolicy().finishLessonAdIntervalMinute.value_or(
        m_config.finishLessonAdIntervalMinute);
}

// The checks run in a fixed order and the first refusal is the one logged. Without a user service
// nobody is treated as a new user.
bool AdManager::canShowInterstitialAd()
{
    auto *users = locate<UserStateService>();
    if (users && users->isNewUser()) {
        Console::line(QStringLiteral("[AdManager] 插屏拦截: 新用户蜜月期不展示"));
        return false;
    }
    if (!m_config.finishLessonAdEnable) {
        Console::line(QStringLiteral("[AdManager] 插屏拦截: 服务端 finishLessonAdEnable=false"));
        return false;
    }
    const qint64 count = todayCount(AdPrefs::finishLessonAdDateCount);
    const qint64 limit = effectiveFinishLessonAdDailyLimit();
    const qint64 interval = effectiveFinishLessonAdIntervalMinute();
    // With a limit of 2, counts 0 and 1 pass and 2 is refused; a limit of 0 refuses the day's
    // first request.
    if (count >= limit) {
        Console::line(QStringLiteral("[AdManager] 插屏拦截: 今日已达上限 ") + QString::number(count)
            + QLatin1Char('/') + QString::number(limit));
        return false;
    }
    // No readable time means no wait. With an interval of 60, 59 whole minutes are refused and 60
    // pass.
    if (const auto minutes = minutesSince(AdPrefs::finishLessonAdLastTime); minutes && *minutes < interval) {
        Console::line(QStringLiteral("[AdManager] 插屏拦截: 距上次插屏 ")
            + QString::number(*minutes) + QStringLiteral(" 分钟 < ") + QString::number(interval));
        return false;
    }
    // The same interval is measured from the last launch-screen step, which keeps the two kinds of
    // ad apart.
    if (const auto minutes = minutesSince(AdPrefs::splashAdShowDateTime); minutes && *minutes < interval) {
        Console::line(QStringLiteral("[AdManager] 插屏拦截: 距上次开屏 ")
            + QString::number(*minutes) + QStringLiteral(" 分钟 < ") + QString::number(interval));
        return false;
    }
    return true;
}

void AdManager::markInterstitialAdShown()
{
    auto *store = storage();
    if (!store)
        return;
    // Going through todayCount makes the first ad of a new day write 1, whatever yesterday's count
    // was.
    const qint64 count = todayCount(AdPrefs::finishLessonAdDateCount);
    store->setString(AdPrefs::finishLessonAdDateCount,
                     todayText() + QLatin1Char(':') + QString::number(count + 1));
    store->setString(AdPrefs::finishLessonAdLastTime, now().toString(Qt::ISODateWithMs));
}

// The clock is not owned and must outlive its use here; null brings back the system clock.
void AdManager::setClockForTesting(const Clock *clock)
{
    m_clock = clock ? clock : &Clock::system();
}

// Leaves m_config, storage and the placement registry as they are; the registry has its own reset.
void AdManager::resetForTesting()
{
    m_platforms.clear();
    m_splashPlatform.reset();
    m_lastPolicySignature.clear();
    m_clock = &Clock::system();
}
