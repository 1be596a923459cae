#pragma once

#include "core/calendar/appointment.h"

#include <QDateTime>

class CalendarDataSource;

namespace AppointmentDrop {

// Moves dragged (an appointment as the calendar drew it) to start at newStart in source and
// returns the record to report. A lesson is replaced by a copy at the new times; an
// occurrence of a series becomes a changed occurrence without an id, and the series excludes
// the start the occurrence had. The copies keep everything the original record carries.
// Dropped where it began, nothing changes and dragged itself comes back: for an occurrence
// that is the series' own id.
Appointment apply(CalendarDataSource &source, const Appointment &dragged,
                  const QDateTime &newStart);

} // namespace AppointmentDrop
