#pragma once

// libical glue shared by the rule parser and the expander; not for use outside them.

#include <QDateTime>
#include <QString>
#include <libical/ical.h>
#include <optional>

namespace RecurrenceIcal {

// The rule as libical reads it, or nothing when it is not a daily, weekly, monthly or yearly
// rule libical accepts. Weekday positions are dropped in daily and weekly rules, where they
// mean nothing ("2MO" is any Monday).
std::optional<icalrecurrencetype> parse(const QString &rule);

bool hasUntil(const icalrecurrencetype &rule);

// Wall times (a local date and clock time, free of daylight-saving gaps) are carried as
// QDateTime in UTC so that they order and add like plain numbers.
QDateTime wallTime(const QDate &date, const QTime &time);
QDateTime wallTimeOf(const QDateTime &local);

// The UNTIL value as a local wall time: a UTC value converted to local time, a bare date as
// the last second of that day, a floating value as it stands.
QDateTime untilWallTime(const icalrecurrencetype &rule);

icaltimetype toFloating(const QDateTime &wall);
QDateTime fromFloating(const icaltimetype &time);

// The values of a BY list up to its end marker.
template <std::size_t N> QList<int> byList(const short (&values)[N])
{
    QList<int> list;
    for (std::size_t i = 0; i < N && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        list.append(values[i]);
    return list;
}

template <std::size_t N> void clearByList(short (&values)[N])
{
    values[0] = ICAL_RECURRENCE_ARRAY_MAX;
}

} // namespace RecurrenceIcal
