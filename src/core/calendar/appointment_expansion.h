#pragma once

#include "core/calendar/appointment.h"

#include <QDateTime>
#include <QList>

namespace AppointmentExpansion {

// What the calendar draws in [windowStart, windowEnd): single lessons and changed occurrences
// that meet the window, and the occurrences of each series that meet it, minus the series'
// exception dates. Ordered by start, longer first on equal starts.
QList<Appointment> expand(const QList<Appointment> &records, const QDateTime &windowStart,
                          const QDateTime &windowEnd);

} // namespace AppointmentExpansion
