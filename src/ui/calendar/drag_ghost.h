#pragma once

#include "core/calendar/appointment.h"

// The lesson being dragged, drawn at the time the pointer would drop it.
struct DragGhost {
    Appointment appointment;
    QDateTime start;

    QDateTime end() const { return start.addSecs(appointment.start.secsTo(appointment.end)); }
    // The lesson's own cells, dimmed while its ghost is out.
    bool isSource(const Appointment &other) const
    {
        return other.id == appointment.id && other.start == appointment.start
               && other.end == appointment.end;
    }
};
