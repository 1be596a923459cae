/*
 * Turns appointments into bars on a horizontal axis and stacks overlapping bars into lanes. Both
 * placing functions split each appointment by day, look the days up in the visible dates and skip
 * those not shown; they differ in the axis unit, minutes or whole days. Lanes are assigned last,
 * over the finished list, and laneCount reads them from there.
 */
#include "core/calendar/timeline_layout.h"

#include "core/calendar/appointment.h"
#include "core/calendar/day_segments.h"
#include "core/calendar/overlap_columns.h"

#include <QHash>

namespace TimelineLayout {

namespace {
// Lanes over the whole axis: bars of different days never meet, so this is per day too.
void assignLanes(QList<TimelineBar> &bars, double minimumUnits)
{
    QList<OverlapColumns::Interval> intervals;
    intervals.reserve(bars.size());
    // The widened end counts only for the lanes; the bar keeps its own length. With minimumUnits
    // 30, a bar from 60 to 70 counts as 60 to 90 and so overlaps one starting at 80. The 1e-6
    // keeps a zero-length bar from becoming an empty interval.
    for (const TimelineBar &bar : std::as_const(bars))
        intervals.append({bar.from, qMax(bar.to, bar.from + qMax(minimumUnits, 1e-6))});
    const QList<OverlapColumns::Placement> placements = OverlapColumns::assign(intervals);
    for (int i = 0; i < bars.size(); ++i)
        bars[i].lane = placements[i].column;
}

QHash<QDate, int> indexOfDays(const QList<QDate> &dates)
{
    // If a date is listed twice, the later position wins.
    QHash<QDate, int> index;
    for (int i = 0; i < dates.size(); ++i)
        index.insert(dates[i], i);
    return index;
}
} // namespace

QList<TimelineBar> placeInHours(const QList<QDate> &dates, const QList<Appointment> &appointments,
                                int firstMinute, int lastMinute, double minimumUnits)
{
    const QHash<QDate, int> dayIndex = indexOfDays(dates);
    const int span = lastMinute - firstMinute;
    QList<TimelineBar> bars;
    for (int i = 0; i < appointments.size(); ++i) {
        for (const DaySegment &segment :
             DaySegments::split(appointments[i].start, appointments[i].end)) {
            const auto day = dayIndex.constFind(segment.date);
            const int from = qMax(segment.startMinute, firstMinute);
            const int to = qMin(segment.endMinute, lastMinute);
            // Clipping can leave nothing: with firstMinute 480, a segment 420 to 480 becomes 480
            // to 480 and is dropped, while a lesson of zero length at 480 stays.
            if (day == dayIndex.cend() || from >= lastMinute || to < from
                || (to == from && segment.startMinute != segment.endMinute))
                continue;
            // With visible minutes 480 to 1200 the span is 720, so 540 on the second day lands at
            // 720 - 480 + 540 = 780.
            const double base = double(*day) * span - firstMinute;
            bars.append({i, base + from, base + to, 0});
        }
    }
    assignLanes(bars, minimumUnits);
    return bars;
}

QList<TimelineBar> placeInDays(const QList<QDate> &dates, const QList<Appointment> &appointments)
{
    const QHash<QDate, int> dayIndex = indexOfDays(dates);
    QList<TimelineBar> bars;
    for (int i = 0; i < appointments.size(); ++i) {
        const QList<DaySegment> segments =
            DaySegments::split(appointments[i].start, appointments[i].end);
        // -1 means that no visible day has been found yet.
        int first = -1;
        int last = -1;
        for (const DaySegment &segment : segments) {
            const auto day = dayIndex.constFind(segment.date);
            if (day == dayIndex.cend())
                continue;
            first = first < 0 ? *day : qMin(first, *day);
            last = qMax(last, *day);
        }
        // The end is exclusive: visible days 3 to 5 give a bar from 3 to 6.
        if (first >= 0)
            bars.append({i, double(first), double(last + 1), 0});
    }
    assignLanes(bars, 0);
    return bars;
}

int laneCount(const QList<TimelineBar> &bars)
{
    // Lanes count from 0, so an empty list gives 0.
    int lanes = 0;
    for (const TimelineBar &bar : bars)
        lanes = qMax(lanes, bar.lane + 1);
    return lanes;
}

} // namespace TimelineLayout
