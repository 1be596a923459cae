#pragma once

#include <QDate>
#include <QList>

struct Appointment;

// One row of the schedule view's list: a month's header, a day that has lessons, or the
// line saying a month has none.
struct ScheduleRow {
    enum class Kind { MonthHeader, Day, EmptyMonth };

    Kind kind = Kind::Day;
    // The first of the month for headers and empty months; the day for days.
    QDate date;
    // Indices into the appointments the rows were built from, ordered by start.
    QList<int> appointments;

    bool operator==(const ScheduleRow &) const = default;
};

namespace ScheduleRows {

// The rows for the contiguous days of dates: each month that starts among them (or the
// first day's month) gets a header, then its days with lessons. A lesson crossing midnight
// is listed on each of its days.
QList<ScheduleRow> build(const QList<QDate> &dates, const QList<Appointment> &appointments);

} // namespace ScheduleRows
