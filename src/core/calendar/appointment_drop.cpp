/*
 * Carries out a drop in two stages: the moved copy is completed first, then it takes the old
 * entry's place in the data source.
 */
#include "core/calendar/appointment_drop.h"

#include "core/calendar/calendar_data_source.h"

namespace AppointmentDrop {

Appointment apply(CalendarDataSource &source, const Appointment &dragged,
                  const QDateTime &newStart)
{
    if (!newStart.isValid() || newStart == dragged.start)
        return dragged;
    Appointment moved = dragged;
    moved.start = newStart;
    // The length is kept: 10:00 to 11:30 dropped at 14:00 ends at 15:30.
    moved.end = newStart.addSecs(dragged.start.secsTo(dragged.end));
    if (dragged.isOccurrence) {
        moved.isOccurrence = false;
        // A drawn occurrence carries its series' id, which now becomes the link back to that
        // series.
        moved.recurrenceId = dragged.id;
        moved.id.clear();
        moved.recurrenceRule.clear();
        moved.exceptionDates.clear();
    }
    // The clone is handed the moved copy, so its times and ids must be final by now.
    moved.payload = source.clonePayload(dragged, moved);

    if (dragged.isOccurrence) {
        // The old start is excluded, not the new one; otherwise the series would go on drawing the
        // occurrence where it was.
        source.excludeOccurrence(dragged, dragged.start);
    } else {
        source.removeRecord(dragged);
    }
    source.addRecord(moved);
    return moved;
}

} // namespace AppointmentDrop
