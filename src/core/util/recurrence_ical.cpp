/*
 * Reads recurrence rule text through libical and converts times between libical's structure and
 * wall-time QDateTime values. Library calls go through ical(), which builds the function table on
 * first use. Wall values are all built by wallTime, so local clock digits carry a UTC label and no
 * daylight-saving shift touches them.
 */
#include "recurrence_ical.h"

namespace RecurrenceIcal {

const IcalApi &ical()
{
    // If the constructor throws, the static stays uninitialised, which is what lets the next call
    // try again.
    static const IcalApi api{};
    return api;
}

std::optional<icalrecurrencetype> parse(const QString &rule)
{
    const QByteArray text = rule.trimmed().toUtf8();
    if (text.isEmpty())
        return std::nullopt;
    icalrecurrencetype parsed = ical().icalrecurrencetype_from_string(text.constData());
    // libical flags harmless leftovers such as a trailing ";" as errors too; what counts is
    // whether it produced a rule.
    ical().icalerror_clear_errno();
    switch (parsed.freq) {
    case ICAL_DAILY_RECURRENCE:
    case ICAL_WEEKLY_RECURRENCE:
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE:
        break;
    default:
        return std::nullopt;
    }
    if (parsed.interval < 1 || parsed.count < 0)
        return std::nullopt;
    if (parsed.freq == ICAL_DAILY_RECURRENCE || parsed.freq == ICAL_WEEKLY_RECURRENCE) {
        // The reference rewrites the array in place; the loop stops at the end marker because the
        // slots after it hold no days.
        for (short &day : parsed.by_day) {
            if (day == ICAL_RECURRENCE_ARRAY_MAX)
                break;
            day = static_cast<short>(ical().icalrecurrencetype_day_day_of_week(day));
        }
    }
    return parsed;
}

bool hasUntil(const icalrecurrencetype &rule)
{
    return !ical().icaltime_is_null_time(rule.until);
}

QDateTime wallTime(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::UTC);
}

QDateTime wallTimeOf(const QDateTime &local)
{
    const QDateTime converted = local.toLocalTime();
    return wallTime(converted.date(), converted.time());
}

QDateTime untilWallTime(const icalrecurrencetype &rule)
{
    // The digits are labelled UTC, which is already the true instant for a UTC value, so
    // wallTimeOf can convert it below. At UTC+2, 22:30Z on 9 March becomes 00:30 on 10 March.
    const QDateTime value = fromFloating(rule.until);
    if (rule.until.is_date)
        return wallTime(value.date(), QTime(23, 59, 59));
    if (ical().icaltime_is_utc(rule.until))
        return wallTimeOf(value);
    return value;
}

icaltimetype toFloating(const QDateTime &wall)
{
    const QDate date = wall.date();
    const QTime time = wall.time();
    // Starting from the null time leaves the zone and the date-only flag unset; milliseconds are
    // dropped.
    icaltimetype value = ical().icaltime_null_time();
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    value.hour = time.hour();
    value.minute = time.minute();
    value.second = time.second();
    return value;
}

QDateTime fromFloating(const icaltimetype &time)
{
    return wallTime(
        QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second));
}

} // namespace RecurrenceIcal
