/*
 * Works out the days a view shows and the day paging leads to. Both functions switch over the view
 * type and have to agree on the length of a period, or paging would skip or repeat days. Most
 * views are built as a run of consecutive days from a chosen first day; the work week then filters
 * such a run.
 */
#include "core/calendar/calendar_dates.h"

namespace CalendarDates {

namespace {
QList<QDate> daysFrom(const QDate &first, int count)
{
    QList<QDate> days;
    days.reserve(count);
    for (int i = 0; i < count; ++i)
        days.append(first.addDays(i));
    return days;
}

QList<QDate> workWeek(const QDate &date, const QList<int> &nonWorkingDays)
{
    QList<QDate> days = daysFrom(startOfWeek(date), 7);
    QList<QDate> working;
    for (const QDate &day : days) {
        if (!nonWorkingDays.contains(day.dayOfWeek()))
            working.append(day);
    }
    // A week without working days would leave nothing to show.
    return working.isEmpty() ? days : working;
}
} // namespace

QDate startOfWeek(const QDate &date)
{
    // dayOfWeek gives 1 for Monday to 7 for Sunday, so a Monday moves by 0 days and a Sunday by
    // -6.
    return date.addDays(1 - date.dayOfWeek());
}

QList<QDate> visibleDates(CalendarViewType view, const QDate &displayDate,
                          const QList<int> &nonWorkingDays, int monthWeeks)
{
    if (!displayDate.isValid())
        return {};
    switch (view) {
    case CalendarViewType::Day:
    case CalendarViewType::TimelineDay:
        return {displayDate};
    case CalendarViewType::Week:
    case CalendarViewType::TimelineWeek:
        return daysFrom(startOfWeek(displayDate), 7);
    case CalendarViewType::WorkWeek:
    case CalendarViewType::TimelineWorkWeek:
        return workWeek(displayDate, nonWorkingDays);
    case CalendarViewType::Month:
        // A shortened month starts at the week of displayDate, not at the 1st. qMax keeps a count
        // of 0 or less from giving an empty list.
        if (monthWeeks < 6)
            return daysFrom(startOfWeek(displayDate), 7 * qMax(1, monthWeeks));
        // Six full weeks hold any month: a 31-day month beginning on a Sunday needs 6 + 31 = 37 of
        // the 42 days.
        return daysFrom(startOfWeek(QDate(displayDate.year(), displayDate.month(), 1)), 42);
    case CalendarViewType::TimelineMonth:
    case CalendarViewType::Schedule: {
        const QDate first(displayDate.year(), displayDate.month(), 1);
        return daysFrom(first, first.daysInMonth());
    }
    }
    return {};
}

QDate step(CalendarViewType view, const QDate &displayDate, int direction, int monthWeeks)
{
    switch (view) {
    case CalendarViewType::Day:
    case CalendarViewType::TimelineDay:
        return displayDate.addDays(direction);
    case CalendarViewType::Week:
    case CalendarViewType::WorkWeek:
    case CalendarViewType::TimelineWeek:
    case CalendarViewType::TimelineWorkWeek:
        // Work weeks also move by 7 days whatever days they hide, so the weekday of displayDate is
        // kept.
        return displayDate.addDays(7 * direction);
    case CalendarViewType::Month:
        // Moves by as many weeks as visibleDates shows, so the pages join without a gap.
        if (monthWeeks < 6)
            return displayDate.addDays(7 * qMax(1, monthWeeks) * direction);
        // addMonths shortens a day the target month lacks: 31 January goes to the last day of
        // February, and paging back from there does not return to the 31st.
        return displayDate.addMonths(direction);
    case CalendarViewType::TimelineMonth:
    case CalendarViewType::Schedule:
        return displayDate.addMonths(direction);
    }
    return displayDate;
}

} // namespace CalendarDates
