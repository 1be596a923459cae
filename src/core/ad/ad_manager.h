#pragma once

#include "core/ad/ad_frequency_policy.h"
#include "core/ad/ad_platform.h"
#include "core/ad/ad_platform_type.h"
#include "core/bean/account/ad_config_entity.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <map>
#include <memory>
#include <optional>

class Clock;
class StorageService;

// The facade between screens that may show ads and the ad platforms. No platform is
// registered in this edition, so every request ends without an ad; the gate, counters and
// console lines still run.
class AdManager {
public:
    static AdManager &instance();

    QCoro::Task<bool> showSplashAd();
    // Records a launch-screen step: its time and the day's count.
    void setSplashAdShowDateTime();
    QCoro::Task<void> showInterstitialAd();
    QCoro::Task<void> preloadInterstitialAd();
    // Sizes follow the window: its width less the margins, at the 320 x 160 ratio.
    QCoro::Task<void> preloadNativeAd(int windowWidth);
    QCoro::Task<QObject *> getNativeAdWidget(int windowWidth);

    // Re-reads the platform weights from the A/B payload.
    void syncAbConfigFromAbTest();
    void updateAbConfig(const QJsonObject &weights);

    // Where an adapter would plug in; nothing registers one in this edition.
    void registerPlatform(AdPlatformType type, std::shared_ptr<AdPlatform> platform);

    AdFrequencyPolicy frequencyPolicy();
    bool canShowInterstitialAd();
    void setClockForTesting(const Clock *clock);
    void resetForTesting();

private:
    AdManager();

    void markInterstitialAdShown();
    qint64 effectiveFinishLessonAdDailyLimit();
    qint64 effectiveFinishLessonAdIntervalMinute();
    QString adFrequencyVariant();
    std::optional<QString> adFrequencyPayload();
    std::optional<AdFrequencyPolicy> parseAdFrequencyPayload(const std::optional<QString> &payload);
    void logAdFrequencyPolicy(const QString &variant, const std::optional<QString> &payload,
                              const AdFrequencyPolicy &policy);
    QString userId() const;
    AdPlatform *platform(AdPlatformType type) const;

    // "yyyy-MM-dd:count" of today, 0 when the stored day is another one.
    qint64 todayCount(const QString &key) const;
    // Whole minutes since a stored local time; nothing when unset or unreadable.
    std::optional<qint64> minutesSince(const QString &key) const;
    QDateTime now() const;
    QString todayText() const;
    StorageService *storage() const;

    AdConfigEntity m_config;
    std::map<AdPlatformType, std::shared_ptr<AdPlatform>> m_platforms;
    std::optional<AdPlatformType> m_splashPlatform;
    QString m_lastPolicySignature;
    const Clock *m_clock;
};
