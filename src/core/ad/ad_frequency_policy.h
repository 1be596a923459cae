#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// Limits on how often ads may appear; an unset field leaves the decision to the next source.
struct AdFrequencyPolicy {
    std::optional<qint64> splashDailyLimit;
    std::optional<qint64> splashIntervalMinute;
    std::optional<qint64> finishLessonAdDailyLimit;
    std::optional<qint64> finishLessonAdIntervalMinute;
    std::optional<bool> hotLaunchEnabled;
    std::optional<qint64> hotLaunchMinBackgroundMinute;

    // The built-in limits of a variant of "ad_frequency_policy"; all unset for "control".
    static AdFrequencyPolicy forVariant(const QString &variant);
    // A JSON object's fields; nothing for another JSON value; raises on text that is no JSON.
    static std::optional<AdFrequencyPolicy> parsePayload(const QString &payload);

    // Each field from other when set there, else from this.
    AdFrequencyPolicy merge(const AdFrequencyPolicy &other) const;
    QString toString() const;

    static std::optional<qint64> readInt(const QJsonValue &value);
    static std::optional<bool> readBool(const QJsonValue &value);
    // Server payloads may carry control characters that JSON decoding refuses.
    static QString stripControlCharacters(const QString &text);

    bool operator==(const AdFrequencyPolicy &) const = default;
};
