/*
 * Converts loosely typed JSON values into integers, numbers, date texts and days. An unusable
 * value mostly comes back as an empty optional, while dateString and textOrAbsent can also throw.
 * dateString produces the text that is stored, and parseDay turns such a text back into a day when
 * it has to be compared.
 */
#include "core/bean/member/subscription_values.h"

#include "core/json/json_convert_error.h"
#include "core/json/json_read.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {
// The range of dates: ±100,000,000 days around the epoch.
constexpr double maxDateMs = 8.64e15;

bool subscriptionValueIsAbsent(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined();
}
} // namespace

std::optional<qint64> SubscriptionValues::toInt(const QJsonValue &value)
{
    if (JsonRead::isInteger(value))
        return value.toInteger();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Casting a double outside the range of qint64 is undefined, so numbers are stopped just
        // below 2^63, about 9.22e18, and NaN and infinity with them. What passes is cut: -3.9
        // gives -3.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(number));
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

std::optional<double> SubscriptionValues::toDouble(const QJsonValue &value)
{
    // Booleans, null, objects and arrays stop here, so the shared reader gets only numbers and
    // text.
    if (!value.isDouble() && !value.isString())
        return std::nullopt;
    return JsonRead::toDouble(value);
}

std::optional<QString> SubscriptionValues::dateString(const QJsonValue &value)
{
    if (subscriptionValueIsAbsent(value))
        return std::nullopt;
    // "2024-05-01 08:30" becomes "2024-05-01"; whether the text is a date at all is left to
    // parseDay.
    if (value.isString())
        return value.toString().left(10);
    if (value.isDouble()) {
        const double ms = std::trunc(value.toDouble());
        // The bound is 100,000,000 days of 86,400,000 ms and is itself allowed. It has to be
        // tested before the cast to qint64 below.
        if (!std::isfinite(ms) || std::fabs(ms) > maxDateMs)
            throw JsonConvertError(
                QStringLiteral("not a time in milliseconds: ") + JsonRead::describe(value));
        // The day depends on this machine's time zone: 20:00 UTC is already the next day at UTC+8.
        const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(ms)).toLocalTime().date();
        // The sign is put on after padding, so year 987 gives "0987" and year -5 gives "-0005".
        const QString year = QString::number(std::abs(day.year())).rightJustified(4, u'0');
        return (day.year() < 0 ? QStringLiteral("-") : QString()) + year
            + QStringLiteral("-%1-%2")
                  .arg(day.month(), 2, 10, QLatin1Char('0'))
                  .arg(day.day(), 2, 10, QLatin1Char('0'));
    }
    return JsonRead::textForm(value);
}

std::optional<QDate> SubscriptionValues::parseDay(const std::optional<QString> &text)
{
    if (!text || text->size() < 10)
        return std::nullopt;
    // Cutting first lets a date followed by a time through; an impossible day such as 2024-02-30
    // gives nothing.
    const QDate day = QDate::fromString(text->left(10), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

std::optional<QString> SubscriptionValues::textOrAbsent(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (subscriptionValueIsAbsent(value))
        return std::nullopt;
    if (!value.isString())
        throw JsonConvertError(
            key.toString() + QStringLiteral(": not text: ") + JsonRead::describe(value));
    return value.toString();
}
