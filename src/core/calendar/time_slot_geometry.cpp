/*
 * Converts between minutes of the day and vertical pixels. The constructor forces the settings
 * into usable ranges, so there is at least one slot and the divisions by slot count and interval
 * cannot meet zero.
 */
#include "core/calendar/time_slot_geometry.h"

#include <QtGlobal>
#include <cmath>

namespace {
constexpr double kDefaultSlotHeight = 40;
}

TimeSlotGeometry::TimeSlotGeometry(const TimeSlotViewSettings &settings, double availableHeight)
{
    // Capped at 1439 so that an end at least one minute later still fits in the day.
    m_startMinute = qBound(0, int(std::lround(settings.startHour * 60)), 24 * 60 - 1);
    m_endMinute = qBound(m_startMinute + 1, int(std::lround(settings.endHour * 60)), 24 * 60);
    m_interval = settings.timeIntervalMinutes > 0 ? qMin(settings.timeIntervalMinutes, 24 * 60) : 60;
    // Rounds up: 8:00 to 17:30 in hours is 570 minutes and gives 10 slots, the last reaching past
    // endMinute to 18:00.
    m_slotCount = (m_endMinute - m_startMinute + m_interval - 1) / m_interval;
    if (settings.timeIntervalHeight > 0)
        m_slotHeight = settings.timeIntervalHeight;
    else if (availableHeight > 0)
        m_slotHeight = availableHeight / m_slotCount;
    else
        m_slotHeight = kDefaultSlotHeight;
}

double TimeSlotGeometry::yForMinute(double minuteOfDay) const
{
    return (minuteOfDay - m_startMinute) * pixelsPerMinute();
}

int TimeSlotGeometry::slotStartAt(double y) const
{
    if (y < 0 || y >= height())
        return -1;
    // With a start of 480, hourly slots and 40 pixels each, y = 95 falls in slot 2 and gives 600.
    return m_startMinute + int(y / m_slotHeight) * m_interval;
}
