#pragma once

#include "core/calendar/appointment.h"

#include <QDateTime>
#include <QList>

// What a tap on the calendar hit.
struct CalendarTapDetails {
    enum class Target { Header, ViewHeader, CalendarCell, Appointment };

    Target target = Target::CalendarCell;
    // The slot start; a day at 00:00 for a view-header or month-day tap; invalid when the tap
    // has no date.
    QDateTime date;
    QList<Appointment> appointments;
};
