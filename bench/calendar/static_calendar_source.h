#pragma once

#include "core/calendar/calendar_data_source.h"

// The lessons a week bench paints, set once and never read from anywhere.
class StaticCalendarSource : public CalendarDataSource {
public:
    QList<Appointment> records;
    QList<Appointment> appointments() const override { return records; }
};
