#pragma once

#include "core/calendar/calendar_view_type.h"

// An entry of the timetable's view menu; not an option record.
struct DrawerItem {
    CalendarViewType calendarView;
};
