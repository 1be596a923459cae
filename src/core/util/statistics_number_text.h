#pragma once

#include <QString>

// How the statistics cards write their figures.
class StatisticsNumberText {
public:
    // Hours taught and student hours: a whole value without decimals (12), any other with
    // exactly one (7.5; 7.96 as "8.0"). Within 1e-9 of an integer counts as whole, so sums of
    // tenths (thirty times 0.1) still read "3".
    static QString hours(double value);
    // Amounts of the income card, by the same rule (12.96 as "13.0", 1200 as "1200").
    static QString amount(double value);
    // The same rule with `decimals` places for a value that is not whole.
    static QString wholeOrFixed(double value, int decimals);
    // count of total as a whole percent, halves away from zero (1 of 8 is 13), counted in
    // integers; 0 when total is 0 or less.
    static qint64 percent(qint64 count, qint64 total);
    // percent() followed by "%".
    static QString percentText(qint64 count, qint64 total);
};
