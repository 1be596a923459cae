#pragma once

#include "core/calendar/calendar_view_type.h"

#include <QDateTime>
#include <QObject>

// The calendar's navigation state, shared by the timetable and the calendar widget.
class CalendarController : public QObject {
    Q_OBJECT
public:
    explicit CalendarController(QObject *parent = nullptr);

    CalendarViewType view() const { return m_view; }
    void setView(CalendarViewType view);

    QDateTime displayDate() const { return m_displayDate; }
    void setDisplayDate(const QDateTime &date);

    // A slot start in the time-slot views, a day at 00:00 in the month view; may be invalid.
    QDateTime selectedDate() const { return m_selectedDate; }
    void setSelectedDate(const QDateTime &date);

    // Weeks the month view shows; the calendar keeps this in step with its month settings
    // so that paging a collapsed month moves by a week.
    int monthWeeks() const { return m_monthWeeks; }
    void setMonthWeeks(int weeks);

    // One day, week or month, as the view shows.
    void forward();
    void backward();

Q_SIGNALS:
    void viewChanged(CalendarViewType view);
    void displayDateChanged(const QDateTime &date);
    void selectedDateChanged(const QDateTime &date);
    void monthWeeksChanged(int weeks);

private:
    void move(int direction);

    CalendarViewType m_view = CalendarViewType::Week;
    QDateTime m_displayDate;
    QDateTime m_selectedDate;
    int m_monthWeeks = 6;
};
