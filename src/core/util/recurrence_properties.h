#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

enum class RecurrenceType { daily, weekly, monthly, yearly };

enum class RecurrenceRange { noEndDate, endDate, count };

// The calendar's weekday order: Sunday first.
enum class CalendarWeekDay { sunday, monday, tuesday, wednesday, thursday, friday, saturday };

// The working form of a repeat rule that the lesson forms and the repeat editors edit.
struct RecurrenceProperties {
    RecurrenceType recurrenceType = RecurrenceType::daily;
    QDateTime startDate;
    int interval = 1;
    QList<CalendarWeekDay> weekDays;
    // Monthly and yearly by weekday: the week within the month (-1 the last, 1 ... 4) and the
    // day of the week (1 Monday ... 7 Sunday); week 0 means by day of the month instead.
    int week = 0;
    int dayOfWeek = 0;
    int dayOfMonth = 1; // -1 the last day of the month
    int month = 1;
    RecurrenceRange recurrenceRange = RecurrenceRange::noEndDate;
    QDate endDate; // the last day on which the series may occur
    int recurrenceCount = 0;

    // Reads a rule text; what the text leaves open (the weekday of a weekly rule, the day of a
    // monthly one) comes from the series start. Nothing when the text is no rule.
    static std::optional<RecurrenceProperties> fromRule(
        const QString &rule, const QDateTime &start);

    // The rule text for a series of lessons from start to end each, or an empty text when the
    // properties cannot make one (no weekdays, no end date, a lesson that does not end after
    // it starts...).
    QString toRule(const QDateTime &start, const QDateTime &end) const;

    bool operator==(const RecurrenceProperties &other) const = default;
};

// Weekday codes of rule texts ("MO" ... "SU"), for the day of the week 1 Monday ... 7 Sunday.
QString weekdayCode(int dayOfWeek);
int dayOfWeekFromCode(const QString &code); // 0 for anything but "MO" ... "SU"
int dayOfWeekOf(CalendarWeekDay day);
CalendarWeekDay calendarWeekDay(int dayOfWeek);
