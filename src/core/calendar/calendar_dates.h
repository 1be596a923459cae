#pragma once

#include "core/calendar/calendar_view_type.h"

#include <QDate>
#include <QList>

// Which days a view shows and how it pages. Weeks start on Monday.
namespace CalendarDates {

QDate startOfWeek(const QDate &date);

// monthWeeks: 6, or 1 for a collapsed month showing the week of displayDate.
// nonWorkingDays (1 = Monday ... 7 = Sunday) are left out of the work-week views.
// The schedule view starts with the month of displayDate and grows as it is scrolled.
QList<QDate> visibleDates(CalendarViewType view, const QDate &displayDate,
                          const QList<int> &nonWorkingDays, int monthWeeks = 6);

// displayDate moved one period forward (direction 1) or backward (-1).
QDate step(CalendarViewType view, const QDate &displayDate, int direction, int monthWeeks = 6);

} // namespace CalendarDates
