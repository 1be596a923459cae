#pragma once

#include "core/calendar/time_slot_geometry.h"
#include "core/calendar/time_slot_layout.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>

struct CalendarContext;

// Where everything of a time-slot view sits for one size and scroll position: the view
// header on top, the time ruler on the left, one column per visible day.
struct TimeSlotFrame {
    static constexpr double kMinimumRulerWidth = 56;
    static constexpr double kMinimumPieceHeight = 18;
    static constexpr double kMaximumPieceWidth = 480;

    QSizeF size;
    double headerHeight = 0;
    int dayCount = 0;
    TimeSlotGeometry geometry;
    double scrollY = 0;
    double rulerWidth = kMinimumRulerWidth;

    static TimeSlotFrame make(const CalendarContext &context, const QSizeF &size, double scrollY,
                              double rulerWidth = kMinimumRulerWidth);
    // Wide enough for the longest time label ("上午10:00" needs more than "10:00").
    static double rulerWidthFor(const CalendarContext &context, const QFont &labelFont);

    QRectF headerRect() const { return {rulerWidth, 0, size.width() - rulerWidth, headerHeight}; }
    QRectF bodyRect() const
    {
        return {rulerWidth, headerHeight, size.width() - rulerWidth, size.height() - headerHeight};
    }
    double bodyViewportHeight() const { return qMax(0.0, size.height() - headerHeight); }
    double dayLeft(int day) const;
    double dayWidth(int day) const { return dayLeft(day + 1) - dayLeft(day); }
    // -1 left of the first day or right of the last.
    int dayAt(double x) const;
    double yForMinute(double minuteOfDay) const
    {
        return headerHeight + geometry.yForMinute(minuteOfDay) - scrollY;
    }
    // Minute of the day where the slot under y starts; -1 outside the slots.
    int slotStartAt(double y) const { return geometry.slotStartAt(y - headerHeight + scrollY); }
    QRectF pieceRect(const PlacedAppointment &piece) const;
    // Least minutes a piece spans for overlap, given the least height it is drawn with.
    int minimumPieceMinutes() const;
};
