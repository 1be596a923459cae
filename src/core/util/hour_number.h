#pragma once

#include <QString>

// Hours and amounts as the student and payment screens write and count them. Every figure is
// rounded on the exact value of the double, halves away from zero (0.125 -> 0.13, while 1.005,
// stored just below, -> 1.00), so what is shown never depends on binary noise.
class HourNumber {
public:
    // Two decimals, then a trailing zero or ".00" dropped: 10, 10.5, 0.13, 666.67. A negative
    // value keeps its sign even when it rounds to zero (-0.001 -> "-0").
    static QString formatNumber(double value);
    // Rounded to hundredths and written with at least one decimal: 5.0, 7.5, 9.9, 2.25.
    static QString plainReal(double value);
    // Whole values without decimals, others in their shortest form (2.5, 0.25).
    static QString wholeOrShortest(double value);
    // The shortest text that reads back as the value, with ".0" after a whole one (200.0, 1.25).
    static QString shortestReal(double value);
    // The value rounded to hundredths; figures written back after a sum are kept so.
    static double roundHundredths(double value);
    // Hours left (bought minus used) to hundredths: what the screens show and classify by
    // (1.4 - 0.4 is 1, not 0.9999999999999999).
    static double remaining(double total, double process);
};
