#pragma once

#include <QString>

// Hours as the lesson's student screens write them.
namespace HourText {
// A whole number with one decimal (2 as "2.0", 0 as "0.0"); any other number in its shortest
// decimal form (1.5, 0.25).
QString withFraction(double hours);
} // namespace HourText
