/*
 * Builds, combines and prints sets of optional ad limits. A set comes from a table of built-in
 * variants or from a JSON payload, whose text is cleaned, parsed and then read field by field with
 * lenient conversions. A field that is absent or unreadable stays an empty optional through all of
 * these steps, so merge can lay one set over another and a caller can still apply its own default
 * at the end.
 */
#include "core/ad/ad_frequency_policy.h"

#include "core/json/json_read.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <stdexcept>

namespace {
QString adFrequencyPolicyText(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString adFrequencyPolicyText(const std::optional<bool> &value)
{
    return value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
}

// Tests presence, not truth: a preferred false or 0 still wins over the fallback.
template <class T>
std::optional<T> pick(const std::optional<T> &preferred, const std::optional<T> &fallback)
{
    return preferred ? preferred : fallback;
}
} // namespace

AdFrequencyPolicy AdFrequencyPolicy::forVariant(const QString &variant)
{
    if (variant == QLatin1String("variant_a"))
        return {4, 60, 2, 60, true, 30};
    if (variant == QLatin1String("variant_b"))
        return {2, 360, 1, 120, false, std::nullopt};
    // An unknown variant name ends here too and gets the same empty policy as control.
    return {};
}

std::optional<AdFrequencyPolicy> AdFrequencyPolicy::parsePayload(const QString &payload)
{
    // Empty text is no JSON either, so without this check it would reach the parser and raise
    // instead of meaning "no payload".
    if (payload.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(stripControlCharacters(payload).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(error.errorString().toStdString());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    // The initialisers are matched by position, so their order must follow the field order in the
    // struct.
    return AdFrequencyPolicy{readInt(json.value(QStringLiteral("splashDailyLimit"))),
                             readInt(json.value(QStringLiteral("splashIntervalMinute"))),
                             readInt(json.value(QStringLiteral("finishLessonAdDailyLimit"))),
                             readInt(json.value(QStringLiteral("finishLessonAdIntervalMinute"))),
                             readBool(json.value(QStringLiteral("hotLaunchEnabled"))),
                             readInt(json.value(QStringLiteral("hotLaunchMinBackgroundMinute")))};
}

AdFrequencyPolicy AdFrequencyPolicy::merge(const AdFrequencyPolicy &other) const
{
    return {pick(other.splashDailyLimit, splashDailyLimit),
            pick(other.splashIntervalMinute, splashIntervalMinute),
            pick(other.finishLessonAdDailyLimit, finishLessonAdDailyLimit),
            pick(other.finishLessonAdIntervalMinute, finishLessonAdIntervalMinute),
            pick(other.hotLaunchEnabled, hotLaunchEnabled),
            pick(other.hotLaunchMinBackgroundMinute, hotLaunchMinBackgroundMinute)};
}

QString AdFrequencyPolicy::toString() const
{
    return QStringLiteral("splashDailyLimit=") + adFrequencyPolicyText(splashDailyLimit)
           + QStringLiteral(", splashIntervalMinute=") + adFrequencyPolicyText(splashIntervalMinute)
           + QStringLiteral(", finishLessonAdDailyLimit=") + adFrequencyPolicyText(finishLessonAdDailyLimit)
           + QStringLiteral(", finishLessonAdIntervalMinute=") + adFrequencyPolicyText(finishLessonAdIntervalMinute)
           + QStringLiteral(", hotLaunchEnabled=") + adFrequencyPolicyText(hotLaunchEnabled)
           + QStringLiteral(", hotLaunchMinBackgroundMinute=") + adFrequencyPolicyText(hotLaunchMinBackgroundMinute);
}

std::optional<qint64> AdFrequencyPolicy::readInt(const QJsonValue &value)
{
    // Tried before the double branch because a double cannot hold every integer beyond 2^53
    // exactly.
    if (JsonRead::isInteger(value))
        return value.toInteger();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // NaN and infinity have no integer form to convert to.
        if (!std::isfinite(number))
            return std::nullopt;
        // Drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
        return qint64(std::trunc(number));
    }
    if (value.isString()) {
        bool ok = false;
        // The whole trimmed text must be a decimal integer: " 15 " gives 15, while the string
        // "2.5" is unset although the number 2.5 gives 2.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> AdFrequencyPolicy::readBool(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isString()) {
        // Case is ignored but spaces are not trimmed, so "TRUE" is read and " true" stays unset.
        const QString lower = value.toString().toLower();
        if (lower == QLatin1String("true") || lower == QLatin1String("1"))
            return true;
        if (lower == QLatin1String("false") || lower == QLatin1String("0"))
            return false;
        return std::nullopt;
    }
    if (value.isDouble())
        return value.toDouble() != 0;
    return std::nullopt;
}

QString AdFrequencyPolicy::stripControlCharacters(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // Tabs and line breaks go as well; between JSON tokens they carry no meaning, and inside
    // strings they are not allowed unescaped.
    for (QChar c : text)
        if (c.unicode() > 0x1F && c.unicode() != 0x7F)
            result.append(c);
    return result;
}
