#pragma once

#include <optional>

// The calendar's views, numbered as they are stored in the preferences.
enum class CalendarViewType {
    Day = 0,
    Week = 1,
    WorkWeek = 2,
    Month = 3,
    TimelineDay = 4,
    TimelineWeek = 5,
    TimelineWorkWeek = 6,
    TimelineMonth = 7,
    Schedule = 8,
};

inline std::optional<CalendarViewType> calendarViewFromNumber(int number)
{
    if (number < 0 || number > int(CalendarViewType::Schedule))
        return std::nullopt;
    return CalendarViewType(number);
}
