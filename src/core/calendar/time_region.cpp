/*
 * Places time regions on the visible days. A region without a rule is tested against the window
 * directly, while a repeating one gets its starts from RecurrenceExpander and the same length for
 * each occurrence. Regions that are invalid or have no length are skipped, and the index kept in
 * each result still refers to the list passed in.
 */
#include "core/calendar/time_region.h"

#include "core/util/recurrence_expander.h"

namespace TimeRegions {

QList<PlacedTimeRegion> expand(const QList<TimeRegion> &regions, const QDate &firstDay,
                               const QDate &lastDay)
{
    const QDateTime from = firstDay.startOfDay();
    const QDateTime to = lastDay.addDays(1).startOfDay();
    QList<PlacedTimeRegion> placed;
    for (int i = 0; i < regions.size(); ++i) {
        const TimeRegion &region = regions[i];
        if (!region.start.isValid() || !region.end.isValid() || region.end <= region.start)
            continue;
        const qint64 length = region.start.secsTo(region.end);
        if (region.recurrenceRule.isEmpty()) {
            if (region.start < to && region.end > from)
                placed.append({i, region.start, region.end});
            continue;
        }
        // The search begins one length early to catch a band already running when the window
        // opens: one from 23:00 to 01:00 is sought from 22:00 on the day before.
        const QList<QDateTime> starts = RecurrenceExpander::occurrences(
            region.recurrenceRule, region.start, from.addSecs(-length), to);
        for (const QDateTime &start : starts) {
            const QDateTime end = start.addSecs(length);
            // Drops those found by the early search that are over by the time the window opens.
            if (end > from)
                placed.append({i, start, end});
        }
    }
    return placed;
}

} // namespace TimeRegions
