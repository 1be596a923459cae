/*
 * Turns days and appointments into the flat list of rows the schedule shows. Appointments are
 * first indexed by each day they touch, then the days are walked in order, adding a month header
 * where a month begins and a row for each day that has entries.
 */
#include "core/calendar/schedule_rows.h"

#include "core/calendar/appointment.h"
#include "core/calendar/day_segments.h"

#include <QHash>

namespace ScheduleRows {

QList<ScheduleRow> build(const QList<QDate> &dates, const QList<Appointment> &appointments)
{
    QHash<QDate, QList<int>> byDay;
    for (int i = 0; i < appointments.size(); ++i) {
        for (const DaySegment &segment : DaySegments::split(appointments[i].start, appointments[i].end))
            byDay[segment.date].append(i);
    }

    QList<ScheduleRow> rows;
    qsizetype header = -1;
    for (const QDate &date : dates) {
        // The first date opens a header even in mid-month; later ones open only on the 1st, so a
        // list of dates that skips a 1st would lose that month's header.
        if (header < 0 || date.day() == 1) {
            // A header that is still the last row got no days, so its month is marked empty before
            // the next begins.
            if (header >= 0 && header == rows.size() - 1)
                rows.append({ScheduleRow::Kind::EmptyMonth, rows[header].date, {}});
            header = rows.size();
            rows.append({ScheduleRow::Kind::MonthHeader, QDate(date.year(), date.month(), 1), {}});
        }
        const auto found = byDay.constFind(date);
        if (found != byDay.cend())
            rows.append({ScheduleRow::Kind::Day, date, *found});
    }
    if (header >= 0 && header == rows.size() - 1)
        rows.append({ScheduleRow::Kind::EmptyMonth, rows[header].date, {}});
    return rows;
}

} // namespace ScheduleRows
