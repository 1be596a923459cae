/*
 * Lays appointments out over the visible days. DaySegments cuts each one by day, the pieces are
 * clipped to the visible hours and collected per day, and OverlapColumns then assigns columns for
 * each day on its own. The result runs day by day in the order of dates, and within a day in the
 * order of appointments.
 */
#include "core/calendar/time_slot_layout.h"

#include "core/calendar/day_segments.h"
#include "core/calendar/overlap_columns.h"

#include <QHash>

namespace TimeSlotLayout {

QList<PlacedAppointment> place(const QList<QDate> &dates, const QList<Appointment> &appointments,
                               int firstMinute, int lastMinute, int minimumMinutes)
{
    QHash<QDate, int> dayIndex;
    for (int i = 0; i < dates.size(); ++i)
        dayIndex.insert(dates[i], i);

    QList<QList<PlacedAppointment>> perDay(dates.size());
    for (int i = 0; i < appointments.size(); ++i) {
        const Appointment &appointment = appointments[i];
        for (const DaySegment &segment : DaySegments::split(appointment.start, appointment.end)) {
            const auto day = dayIndex.constFind(segment.date);
            // A lesson may reach beyond the shown days; those pieces are left out.
            if (day == dayIndex.cend())
                continue;
            const int from = qMax(segment.startMinute, firstMinute);
            const int to = qMin(segment.endMinute, lastMinute);
            // An instant is kept although it is empty, but a lesson clipped to nothing is not:
            // 7:00 to 8:00 with firstMinute 480 becomes 480 to 480 and is dropped.
            if (from > to || from >= lastMinute || (from == to && segment.startMinute != segment.endMinute))
                continue;
            perDay[*day].append({i, *day, from, to, 0, 1});
        }
    }

    QList<PlacedAppointment> placed;
    for (QList<PlacedAppointment> &day : perDay) {
        QList<OverlapColumns::Interval> intervals;
        intervals.reserve(day.size());
        for (const PlacedAppointment &piece : std::as_const(day)) {
            // Only the overlap test sees the stretched end; endMinute stays as clipped. With a
            // minimum of 30, lessons at 10:00-10:10 and 10:20-10:40 count as 600-630 and 620-640
            // and go side by side. The least extent of 1 separates two instants at the same
            // minute.
            const double end = qMax(piece.endMinute, piece.startMinute + qMax(1, minimumMinutes));
            intervals.append({double(piece.startMinute), end});
        }
        const QList<OverlapColumns::Placement> columns = OverlapColumns::assign(intervals);
        for (int i = 0; i < day.size(); ++i) {
            day[i].column = columns[i].column;
            day[i].columnCount = columns[i].columnCount;
        }
        placed.append(day);
    }
    return placed;
}

} // namespace TimeSlotLayout
