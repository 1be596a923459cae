#pragma once

#include "core/calendar/time_slot_view_settings.h"

// Vertical geometry of the time-slot views: minutes of the day against pixels.
class TimeSlotGeometry {
public:
    TimeSlotGeometry() : TimeSlotGeometry(TimeSlotViewSettings{}, 0) {}
    // availableHeight is what a filling layout (slot height -1) stretches the slots to.
    TimeSlotGeometry(const TimeSlotViewSettings &settings, double availableHeight);

    int startMinute() const { return m_startMinute; }
    int endMinute() const { return m_endMinute; }
    int intervalMinutes() const { return m_interval; }
    int slotCount() const { return m_slotCount; }
    double slotHeight() const { return m_slotHeight; }
    double height() const { return m_slotCount * m_slotHeight; }
    double pixelsPerMinute() const { return m_slotHeight / m_interval; }

    double yForMinute(double minuteOfDay) const;
    // Minute of the day at which the slot under y begins; -1 above or below the slots.
    int slotStartAt(double y) const;

private:
    int m_startMinute = 0;
    int m_endMinute = 24 * 60;
    int m_interval = 60;
    int m_slotCount = 24;
    double m_slotHeight = 40;
};
