#pragma once

// libical glue shared by the rule parser and the expander; not for use outside them.

#include "core/util/runtime_library.h"

#include <QDateTime>
#include <QString>
#include <libical/ical.h>
#include <optional>

namespace RecurrenceIcal {

// libical is opened by the first rule read rather than with the program: no start reads a
// rule before its first frame, and loading and relocating it cost every start.
struct IcalApi {
    RuntimeLibrary library{QStringLiteral(KESTROVA_ICAL_LIBRARY)};
    RUNTIME_MEMBER(library, icalrecurrencetype_from_string);
    RUNTIME_MEMBER(library, icalerror_clear_errno);
    RUNTIME_MEMBER(library, icalrecurrencetype_day_day_of_week);
    RUNTIME_MEMBER(library, icalrecurrencetype_day_position);
    RUNTIME_MEMBER(library, icalrecurrencetype_month_month);
    RUNTIME_MEMBER(library, icalrecurrencetype_month_is_leap);
    RUNTIME_MEMBER(library, icaltime_null_time);
    RUNTIME_MEMBER(library, icaltime_is_null_time);
    RUNTIME_MEMBER(library, icaltime_is_utc);
    RUNTIME_MEMBER(library, icalrecur_iterator_new);
    RUNTIME_MEMBER(library, icalrecur_iterator_set_start);
    RUNTIME_MEMBER(library, icalrecur_iterator_next);
    RUNTIME_MEMBER(library, icalrecur_iterator_free);
};

// Throws std::runtime_error while libical cannot be opened; a later call tries again.
const IcalApi &ical();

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
