#pragma once

#include "core/calendar/appointment.h"

#include <QDate>
#include <QList>

// Where one appointment (or its piece on one day) sits in a time-slot view.
struct PlacedAppointment {
    int appointment = 0; // index into the list laid out
    int dayIndex = 0;    // index into the visible dates
    int startMinute = 0; // clipped to the visible hours
    int endMinute = 0;
    int column = 0;
    int columnCount = 1;
};

namespace TimeSlotLayout {

// Splits each appointment per day, clips it to [firstMinute, lastMinute) and puts overlapping
// pieces side by side. minimumMinutes is the least extent a piece takes when deciding overlap,
// so short lessons drawn taller than their length still get a column of their own.
QList<PlacedAppointment> place(const QList<QDate> &dates, const QList<Appointment> &appointments,
                               int firstMinute, int lastMinute, int minimumMinutes = 0);

} // namespace TimeSlotLayout
