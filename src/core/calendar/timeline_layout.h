#pragma once

#include <QDate>
#include <QList>

struct Appointment;

// A lesson (or its piece on one day) on the horizontal axis of a timeline view, in axis
// units from the start of the first visible day: minutes of the visible hours in the day and
// week timelines, days in the month timeline.
struct TimelineBar {
    int appointment = 0; // index into the list laid out
    double from = 0;
    double to = 0;
    int lane = 0;

    bool operator==(const TimelineBar &) const = default;
};

namespace TimelineLayout {

// Day and week timelines: each day shows the minutes [firstMinute, lastMinute) one after the
// other; a lesson is cut to them per day. minimumUnits is the least length a bar takes when
// deciding which bars share a lane.
QList<TimelineBar> placeInHours(const QList<QDate> &dates, const QList<Appointment> &appointments,
                                int firstMinute, int lastMinute, double minimumUnits = 0);

// Month timeline: a lesson covers whole days, from its start day to its end day.
QList<TimelineBar> placeInDays(const QList<QDate> &dates, const QList<Appointment> &appointments);

int laneCount(const QList<TimelineBar> &bars);

} // namespace TimelineLayout
