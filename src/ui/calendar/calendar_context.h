#pragma once

#include "core/app/clock.h"
#include "core/calendar/appointment.h"
#include "core/calendar/calendar_view_type.h"
#include "core/calendar/month_view_settings.h"
#include "core/calendar/time_region.h"
#include "core/calendar/time_slot_view_settings.h"
#include "ui/calendar/calendar_painters.h"

#include <QDate>
#include <QLocale>
#include <functional>

// Everything the calendar's panes draw from; owned by CalendarView, read by its panes.
struct CalendarContext {
    CalendarViewType view = CalendarViewType::Week;
    QList<QDate> dates;
    // The appointments meeting the visible dates, series expanded.
    QList<Appointment> appointments;
    QList<TimeRegion> regions;
    QList<PlacedTimeRegion> placedRegions;
    TimeSlotViewSettings timeSlot;
    MonthViewSettings month;
    int viewHeaderHeight = 56;
    QDate displayDate;
    QDateTime selectedDate;
    QColor cellBorderColor;
    QColor todayHighlightColor;
    QLocale locale;
    const Clock *clock = &Clock::system();
    AppointmentPainter appointmentPainter;
    TimeRegionPainter regionPainter;
    // What a screen reader reads for a band; none reads the region's text.
    std::function<QString(const TimeRegion &)> regionLabel;
    MonthHeaderPainter monthHeaderPainter;
    // Where a dragged lesson lands, from the whole minute under the pointer; none keeps it.
    std::function<QDateTime(const QDateTime &)> dragTimeRounding;

    QDate today() const { return clock->now().date(); }
};
