/*
 * Cuts a time span at each midnight into minute ranges per day; an invalid or reversed span gives
 * none.
 */
#include "core/calendar/day_segments.h"

namespace DaySegments {

namespace {
int minuteOfDay(const QDateTime &time)
{
    return time.time().msecsSinceStartOfDay() / 60000;
}
} // namespace

QList<DaySegment> split(const QDateTime &start, const QDateTime &end)
{
    if (!start.isValid() || !end.isValid() || end < start)
        return {};
    if (start == end)
        return {{start.date(), minuteOfDay(start), minuteOfDay(start)}};

    QList<DaySegment> segments;
    for (QDate day = start.date(); day <= end.date(); day = day.addDays(1)) {
        const int from = day == start.date() ? minuteOfDay(start) : 0;
        const int to = day == end.date() ? minuteOfDay(end) : 24 * 60;
        // Drops the empty piece left by an end at midnight: 22:00 to 00:00 gives 1320 to 1440 on
        // the first day and nothing on the second.
        if (to > from)
            segments.append({day, from, to});
    }
    return segments;
}

} // namespace DaySegments
