#include "core/util/hour_text.h"

#include <QLocale>
#include <cmath>

QString HourText::withFraction(double hours)
{
    if (std::isfinite(hours) && std::trunc(hours) == hours && std::abs(hours) < 1e15)
        return QString::number(hours, 'f', 1);
    return QString::number(hours, 'g', QLocale::FloatingPointShortest);
}
