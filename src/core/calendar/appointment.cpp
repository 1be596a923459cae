/*
 * Tests an appointment against a half-open time window, with zero length as a case of its own.
 */
#include "core/calendar/appointment.h"

bool Appointment::overlaps(const QDateTime &from, const QDateTime &to) const
{
    // The general test would lose an instant lying exactly at from, as its end is not after from.
    if (start == end)
        return start >= from && start < to;
    return start < to && end > from;
}
