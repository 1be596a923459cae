/*
 * Converts loosely typed JSON values into texts, numbers and dates for the recruit classes.
 * Missing, null and unreadable values give a fallback, an unset optional or 0, depending on the
 * helper. Numeric times are the exception: both date readers pass them through a range check that
 * throws RecruitReadError. The statistics helpers never throw for size and give 0 instead.
 */
#include "core/bean/recruit/recruit_read.h"

#include "core/json/json_read.h"

#include <QLocale>
#include <cmath>

namespace {
// The widest span a date may lie from the epoch, either way.
constexpr qint64 recruitReadMaxMs = 8'640'000'000'000'000LL;

// Drops the fraction toward zero: 1500.9 becomes 1500 and -1.5 becomes -1.
qint64 recruitCheckedMs(double ms)
{
    // The test must come before the cast, since converting a NaN or too large double to qint64 is
    // undefined.
    if (!std::isfinite(ms) || std::fabs(ms) > double(recruitReadMaxMs))
        throw RecruitRead::RecruitReadError("time out of range");
    return qint64(std::trunc(ms));
}

// A separate overload for integers, so they are compared exactly without passing through double.
qint64 recruitCheckedMs(qint64 ms)
{
    if (ms > recruitReadMaxMs || ms < -recruitReadMaxMs)
        throw RecruitRead::RecruitReadError("time out of range");
    return ms;
}

// A missing key reads as undefined and an explicit null as null; both count as absent.
bool recruitAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// The whole trimmed text must be a decimal integer: " 12 " gives 12, while "12.5" and "0x10" give
// nothing.
std::optional<qint64> recruitParsedInteger(const QString &text)
{
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}
} // namespace

QString RecruitRead::text(const QJsonValue &value, const QString &fallback)
{
    if (recruitAbsent(value))
        return fallback;
    const QString form = JsonRead::textForm(value);
    // An empty text is treated like a missing one, so a default such as the cover template also
    // replaces "".
    return form.isEmpty() ? fallback : form;
}

std::optional<qint64> RecruitRead::nullableInteger(const QJsonValue &value)
{
    if (recruitAbsent(value))
        return std::nullopt;
    // Numbers are settled here and never reach the text parser: 5 and 5.0 give 5, 5.5 gives
    // nothing instead of being rounded.
    if (value.isDouble()) {
        // A real has no integer form (Qt stores whole-valued ones as integers already).
        if (value.toVariant().typeId() == QMetaType::LongLong)
            return value.toInteger();
        return std::nullopt;
    }
    return recruitParsedInteger(JsonRead::textForm(value));
}

qint64 RecruitRead::integer(const QJsonValue &value)
{
    return nullableInteger(value).value_or(0);
}

std::optional<double> RecruitRead::decimal(const QJsonValue &value)
{
    if (recruitAbsent(value))
        return std::nullopt;
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    // The C locale fixes the decimal point as ".", whatever the user's settings. The finite test
    // below rejects texts such as "inf" that parse as numbers.
    const double parsed = QLocale::c().toDouble(JsonRead::textForm(value).trimmed(), &ok);
    return ok && std::isfinite(parsed) ? std::optional<double>(parsed) : std::nullopt;
}

std::optional<QDateTime> RecruitRead::date(const QJsonValue &value)
{
    if (recruitAbsent(value))
        return std::nullopt;
    // Numbers are taken as milliseconds since the epoch. Integers are tried first because
    // isDouble() is true for them too, and they would otherwise go through double.
    if (JsonRead::isInteger(value))
        return QDateTime::fromMSecsSinceEpoch(recruitCheckedMs(value.toInteger()), Qt::LocalTime);
    if (value.isDouble())
        return QDateTime::fromMSecsSinceEpoch(recruitCheckedMs(value.toDouble()), Qt::LocalTime);
    QString form = JsonRead::textForm(value).trimmed();
    const qsizetype blank = form.indexOf(u' ');
    // ISO parsing expects a "T" between date and time, so the first blank is replaced: "2024-05-01
    // 10:00" becomes "2024-05-01T10:00".
    if (blank >= 0)
        form[blank] = u'T';
    QDateTime parsed = QDateTime::fromString(form, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // A text with a zone is that instant; shown in local time like every other.
    return parsed.toLocalTime();
}

qint64 RecruitRead::dateMilliseconds(const QJsonValue &value)
{
    if (JsonRead::isInteger(value))
        return recruitCheckedMs(value.toInteger());
    if (value.isDouble())
        return recruitCheckedMs(value.toDouble());
    // What is not a number goes through date(). The 0 for an absent or unreadable value looks the
    // same as the epoch itself.
    const std::optional<QDateTime> read = date(value);
    return read ? read->toMSecsSinceEpoch() : 0;
}

qint64 RecruitRead::statCount(const QJsonObject &stats, const QString &key)
{
    const QJsonValue value = stats.value(key);
    if (JsonRead::isInteger(value))
        return value.toInteger();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The limit lies just below the largest qint64, about 9.22e18, so the cast stays in range.
        // A count of 3.7 becomes 3.
        return std::isfinite(number) && std::fabs(number) < 9.0e18 ? qint64(std::trunc(number)) : 0;
    }
    if (recruitAbsent(value))
        return 0;
    return recruitParsedInteger(JsonRead::textForm(value)).value_or(0);
}

double RecruitRead::statRate(const QJsonObject &stats, const QString &key)
{
    return decimal(stats.value(key)).value_or(0);
}

QString RecruitRead::rateText(double rate)
{
    // Whole rates lose their decimal: 50 gives "50" and 33.33 gives "33.3". The test looks at the
    // unrounded value, so 49.97 gives "50.0".
    if (rate == std::trunc(rate))
        return QString::number(rate, 'f', 0);
    return QString::number(rate, 'f', 1);
}

QJsonValue RecruitRead::dateJson(const std::optional<QDateTime> &value)
{
    // Written as milliseconds, the numeric form that date() reads back to the same instant.
    return value ? QJsonValue(value->toMSecsSinceEpoch()) : QJsonValue(QJsonValue::Null);
}
