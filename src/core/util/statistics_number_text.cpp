/*
 * Turns figures into short text, dropping the decimals of whole values and rounding percentages in
 * integer arithmetic.
 */
#include "core/util/statistics_number_text.h"

#include "core/util/decimal_round.h"

#include <cmath>

QString StatisticsNumberText::hours(double value)
{
    return wholeOrFixed(value, 1);
}

QString StatisticsNumberText::amount(double value)
{
    return wholeOrFixed(value, 1);
}

QString StatisticsNumberText::wholeOrFixed(double value, int decimals)
{
    const double whole = std::round(value);
    // The integer cast avoids an exponent: as a double, 1200000 would print as 1.2e+06.
    if (std::abs(value - whole) < 1e-9)
        return QString::number(qint64(whole));
    return QString::number(DecimalRound::halfAwayFromZero(value, decimals), 'f', decimals);
}

qint64 StatisticsNumberText::percent(qint64 count, qint64 total)
{
    if (total <= 0)
        return 0;
    // round(100 * count / total) in integers: a double would put 57 of 200 just below 28.5.
    const qint64 scaled = 200 * count;
    // 57 of 200 gives (11400 + 200) / 400 = 29. Division truncates towards zero, so negatives are
    // rounded by magnitude and then negated.
    if (scaled >= 0)
        return (scaled + total) / (2 * total);
    return -((-scaled + total) / (2 * total));
}

QString StatisticsNumberText::percentText(qint64 count, qint64 total)
{
    return QString::number(percent(count, total)) + u'%';
}
