#pragma once

#include "core/calendar/time_slot_geometry.h"
#include "core/calendar/timeline_layout.h"

#include <QDateTime>
#include <QRectF>
#include <QSizeF>

struct CalendarContext;

// Where everything of a timeline view sits for one size and scroll position: the days (and
// in the day and week timelines their hours) run left to right under a two-row header, and
// the lessons lie in lanes below.
struct TimelineFrame {
    static constexpr double kMinimumSlotWidth = 64;
    static constexpr double kMinimumMonthDayWidth = 80;
    static constexpr double kLaneHeight = 52;
    static constexpr double kMonthLaneHeight = 40;
    static constexpr double kLaneGap = 6;
    static constexpr double kMinimumBarWidth = 28;

    QSizeF size;
    double headerHeight = 0;
    // The month timeline: whole days, no hours.
    bool byDay = false;
    int dayCount = 0;
    TimeSlotGeometry geometry;
    // Pixels per axis unit: a minute, or a day in the month timeline.
    double unitWidth = 1;
    double scrollX = 0;
    double scrollY = 0;

    // minimumSlotWidth: wide enough for the slots' time labels.
    static TimelineFrame make(const CalendarContext &context, const QSizeF &size, double scrollX,
                              double scrollY, double minimumSlotWidth = kMinimumSlotWidth);

    double unitsPerDay() const;
    double contentWidth() const { return dayCount * unitsPerDay() * unitWidth; }
    double laneHeight() const { return byDay ? kMonthLaneHeight : kLaneHeight; }
    double lanesHeight(int lanes) const { return kLaneGap + lanes * (laneHeight() + kLaneGap); }
    QRectF bodyRect() const { return {0, headerHeight, size.width(), size.height() - headerHeight}; }

    double xForUnit(double unit) const { return unit * unitWidth - scrollX; }
    double dayLeft(int day) const { return xForUnit(day * unitsPerDay()); }
    double dayWidth() const { return unitsPerDay() * unitWidth; }
    double slotWidth() const;
    // Index of the visible day under x; -1 outside them.
    int dayAt(double x) const;
    // The moment under x, to the minute; days at midnight in the month timeline.
    QDateTime timeAt(const QList<QDate> &dates, double x) const;
    // The start of the slot (a day in the month timeline) under x; invalid outside the days.
    QDateTime slotStartAt(const QList<QDate> &dates, double x) const;
    QRectF barRect(const TimelineBar &bar) const;
    QRectF laneRect(double from, double to, int lane) const;
    // Least axis units a bar spans when lanes are shared out, given its least width.
    double minimumBarUnits() const { return kMinimumBarWidth / unitWidth; }
};
