#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// A band drawn behind the appointments, such as a rest time; repeats by its rule when it has one.
struct TimeRegion {
    QDateTime start;
    QDateTime end;
    QString recurrenceRule;
    QString text;
    QColor color;
    // Off: taps on the band reach the cell underneath.
    bool enablePointerInteraction = true;
};

// One occurrence of a region on the visible days.
struct PlacedTimeRegion {
    int region = 0; // index into the regions expanded
    QDateTime start;
    QDateTime end;
};

namespace TimeRegions {

// The occurrences of the regions that meet the days firstDay ... lastDay.
QList<PlacedTimeRegion> expand(const QList<TimeRegion> &regions, const QDate &firstDay,
                               const QDate &lastDay);

} // namespace TimeRegions
