/*
 * Turns stored records into the flat, sorted list the calendar draws. Single lessons and changed
 * occurrences only have to meet the window. A series goes through RecurrenceExpander, which yields
 * bare start times, and each start becomes a copy of the series with the series' length.
 */
#include "core/calendar/appointment_expansion.h"

#include "core/util/recurrence_expander.h"

#include <algorithm>

namespace AppointmentExpansion {

QList<Appointment> expand(const QList<Appointment> &records, const QDateTime &windowStart,
                          const QDateTime &windowEnd)
{
    QList<Appointment> result;
    for (const Appointment &record : records) {
        if (!record.isPattern()) {
            if (record.overlaps(windowStart, windowEnd))
                result.append(record);
            continue;
        }
        const qint64 length = record.start.secsTo(record.end);
        // Widened so that an occurrence begun before the window but still running shows.
        const QList<QDateTime> starts = RecurrenceExpander::occurrences(
            record.recurrenceRule, record.start, windowStart.addSecs(-length), windowEnd,
            record.exceptionDates);
        for (const QDateTime &start : starts) {
            Appointment occurrence = record;
            occurrence.start = start;
            occurrence.end = start.addSecs(length);
            // The copy keeps the series' id and rule, so this flag is what stops it from counting
            // as a pattern itself.
            occurrence.isOccurrence = true;
            // The widened range can let in an occurrence that is already over: with a window from
            // 9:00, one from 8:00 to 9:00 is dropped here.
            if (occurrence.overlaps(windowStart, windowEnd))
                result.append(std::move(occurrence));
        }
    }
    // With equal starts, 9:00 to 11:00 comes before 9:00 to 10:00; entries equal in both times
    // keep the order of the records, as the sort is stable.
    std::stable_sort(result.begin(), result.end(), [](const Appointment &a, const Appointment &b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.end > b.end;
    });
    return result;
}

} // namespace AppointmentExpansion
