#include "core/util/statistics_number_text.h"

#include <cmath>

namespace {

QString statisticsWholeOrTenth(double value)
{
    const double whole = std::round(value);
    if (std::abs(value - whole) < 1e-9)
        return QString::number(qint64(whole));
    // Halves away from zero; the nudge keeps a half written in binary just below it rounding up.
    const double tenths = std::round(value * 10 + (value < 0 ? -1e-9 : 1e-9));
    return QString::number(tenths / 10, 'f', 1);
}

} // namespace

QString StatisticsNumberText::hours(double value)
{
    return statisticsWholeOrTenth(value);
}

QString StatisticsNumberText::amount(double value)
{
    return statisticsWholeOrTenth(value);
}

qint64 StatisticsNumberText::percent(qint64 count, qint64 total)
{
    if (total <= 0)
        return 0;
    // round(100 * count / total) in integers: a double would put 57 of 200 just below 28.5.
    const qint64 scaled = 200 * count;
    if (scaled >= 0)
        return (scaled + total) / (2 * total);
    return -((-scaled + total) / (2 * total));
}

QString StatisticsNumberText::percentText(qint64 count, qint64 total)
{
    return QString::number(percent(count, total)) + u'%';
}
