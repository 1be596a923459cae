#include "core/util/hour_text.h"

#include <cmath>

QString HourText::withFraction(double hours)
{
    // Twelve significant digits drop the binary noise of sums and differences (14 - 1.1).
    const double tidy = QString::number(hours, 'g', 12).toDouble();
    if (std::isfinite(tidy) && std::trunc(tidy) == tidy && std::abs(tidy) < 1e15)
        return QString::number(tidy, 'f', 1);
    return QString::number(tidy, 'g', 12);
}
