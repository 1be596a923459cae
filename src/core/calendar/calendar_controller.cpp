/*
 * Holds which view, date, selection and month length the calendar is on, and emits a signal only
 * when a value really changes. Paging runs through move, which asks CalendarDates::step for the
 * new day and passes it to setDisplayDate.
 */
#include "core/calendar/calendar_controller.h"

#include "core/calendar/calendar_dates.h"

CalendarController::CalendarController(QObject *parent)
    : QObject(parent), m_displayDate(QDate::currentDate().startOfDay())
{
}

void CalendarController::setView(CalendarViewType view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged(view);
}

void CalendarController::setDisplayDate(const QDateTime &date)
{
    if (!date.isValid() || m_displayDate == date)
        return;
    m_displayDate = date;
    Q_EMIT displayDateChanged(date);
}

void CalendarController::setSelectedDate(const QDateTime &date)
{
    // Unlike setDisplayDate, an invalid date is accepted here: it clears the selection.
    if (m_selectedDate == date)
        return;
    m_selectedDate = date;
    Q_EMIT selectedDateChanged(date);
}

void CalendarController::setMonthWeeks(int weeks)
{
    // Clamped before the comparison, so a request for 9 while 6 is held signals nothing.
    weeks = qBound(1, weeks, 6);
    if (m_monthWeeks == weeks)
        return;
    m_monthWeeks = weeks;
    Q_EMIT monthWeeksChanged(weeks);
}

void CalendarController::forward()
{
    move(1);
}

void CalendarController::backward()
{
    move(-1);
}

void CalendarController::move(int direction)
{
    const QDate date = CalendarDates::step(m_view, m_displayDate.date(), direction, m_monthWeeks);
    // The time of day is carried over; only the date moves.
    setDisplayDate(QDateTime(date, m_displayDate.time()));
}
#include "moc_calendar_controller.cpp"
