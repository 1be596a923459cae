#include "core/util/hour_number.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {
// A double times 100 needs 60 bits of mantissa: long double holds it exactly, so the rounding
// below sees the exact product.
static_assert(std::numeric_limits<long double>::digits >= 60);

// Hundredths of the value, halves away from zero; nothing when they do not fit an integer.
bool hourNumberHundredths(double value, qint64 &hundredths)
{
    if (!std::isfinite(value))
        return false;
    const long double scaled = std::round(static_cast<long double>(value) * 100.0L);
    if (std::fabs(scaled) > 9.0e15L)
        return false;
    hundredths = static_cast<qint64>(scaled);
    return true;
}

QString hourNumberFixed(qint64 hundredths, bool negative)
{
    const qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
    QString text = QString::number(magnitude / 100) + u'.'
                   + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    if (negative)
        text.prepend(u'-');
    return text;
}
} // namespace

QString HourNumber::formatNumber(double value)
{
    qint64 hundredths = 0;
    if (!hourNumberHundredths(value, hundredths))
        return QString::number(value, 'f', 2);
    QString text = hourNumberFixed(hundredths, value < 0);
    if (text.endsWith(QStringLiteral(".00")))
        text.chop(3);
    else if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

QString HourNumber::plainReal(double value)
{
    qint64 hundredths = 0;
    if (!hourNumberHundredths(value, hundredths))
        return QString::number(value, 'f', 1);
    QString text = hourNumberFixed(hundredths, hundredths < 0);
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

QString HourNumber::wholeOrShortest(double value)
{
    // Twelve significant digits drop the noise of sums (thirty times 0.1 is 3).
    const double tidy = QString::number(value, 'g', 12).toDouble();
    if (std::isfinite(tidy) && tidy == std::trunc(tidy) && std::abs(tidy) < 1e15)
        return QString::number(qint64(tidy));
    return QString::number(tidy, 'g', 12);
}

QString HourNumber::shortestReal(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && value == std::trunc(value))
        text += QStringLiteral(".0");
    return text;
}

double HourNumber::roundHundredths(double value)
{
    qint64 hundredths = 0;
    if (!hourNumberHundredths(value, hundredths))
        return value;
    return double(hundredths) / 100.0;
}

double HourNumber::remaining(double total, double process)
{
    return roundHundredths(total - process);
}
