#pragma once

#include <QDate>
#include <optional>

// What a date picker shows and holds between openings: the page it shows (a month of days,
// or a year of months), and the picked day, month (its first day) or range of days. The
// picker edits it; its owner reads it when the pick is confirmed.
class DateRangePickerController {
public:
    // The day, or the month given by its first day.
    std::optional<QDate> selectedDate;
    // A range picked day by day: a first tap sets the start, a second one the end.
    std::optional<QDate> rangeStart;
    std::optional<QDate> rangeEnd;
    // The month or year the picker opens on; an invalid date means "the current one".
    QDate displayDate;

    void setSelectedRange(const QDate &start, const QDate &end)
    {
        rangeStart = start;
        rangeEnd = end;
        displayDate = start;
    }
};
