#pragma once

#include <QString>
#include <optional>

// How lesson hours are written (where a lesson is finished, and with one decimal elsewhere),
// and how a typed figure is read.
class LessonHourFormat {
public:
    // A whole number without decimals (2, -1), any other with one (1.5; 2.34 as 2.3; halves
    // away from zero).
    static QString hours(double value);
    // Always one decimal (1 as 1.0, 2.34 as 2.3; halves away from zero), where a screen
    // writes hours that way: refunds, the new-lesson hours row.
    static QString oneDecimal(double value);
    // The exact figure in its shortest form (1.25 stays 1.25), for editing it.
    static QString exact(double value);
    // "2025-03-31" as "03/31"; none as empty; a text shorter than a date unchanged.
    static QString shortDate(const std::optional<QString> &date);
    // The leading part of a typed text that is digits with at most one decimal point
    // ("2.5.1" keeps "2.5", "a1" keeps "").
    static QString filterInput(const QString &text);
    // A usable number of hours (0 or more) from a typed text; none for "", "." and the like.
    static std::optional<double> parse(const QString &text);
};
