#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>

// The piece of an appointment that falls on one calendar day, in minutes since midnight.
// endMinute is 1440 when it runs to midnight.
struct DaySegment {
    QDate date;
    int startMinute = 0;
    int endMinute = 0;

    bool operator==(const DaySegment &) const = default;
};

namespace DaySegments {

// One segment per day that [start, end) touches, so a lesson crossing midnight is drawn on
// both days. An instant (start == end) gives one empty segment.
QList<DaySegment> split(const QDateTime &start, const QDateTime &end);

} // namespace DaySegments
