/*
 * Writes lesson hours as text and reads typed hours back. Display forms round to one decimal
 * through DecimalRound, while exact keeps the figure for editing; filterInput trims what is typed
 * and parse decides whether it is a number.
 */
#include "core/util/lesson_hour_format.h"

#include "core/util/decimal_round.h"

#include <cmath>

QString LessonHourFormat::hours(double value)
{
    const double rounded = DecimalRound::halfAwayFromZero(value, 1);
    // Tested after rounding, so 1.96 becomes "2" and not "2.0".
    if (rounded == std::trunc(rounded))
        return QString::number(qint64(rounded));
    return QString::number(rounded, 'f', 1);
}

QString LessonHourFormat::oneDecimal(double value)
{
    // + 0.0 writes a rounded -0.04 as 0.0, not -0.0.
    return QString::number(DecimalRound::halfAwayFromZero(value, 1) + 0.0, 'f', 1);
}

QString LessonHourFormat::exact(double value)
{
    // Twelve significant digits drop the binary noise of sums such as 0.1 + 0.2.
    return QString::number(value, 'g', 12);
}

QString LessonHourFormat::shortDate(const std::optional<QString> &date)
{
    if (!date)
        return {};
    if (date->size() < 10)
        return *date;
    // Relies on the fixed places of "yyyy-MM-dd": month at 5, day at 8; anything after the day is
    // ignored.
    return date->mid(5, 2) + u'/' + date->mid(8, 2);
}

QString LessonHourFormat::filterInput(const QString &text)
{
    qsizetype end = 0;
    bool point = false;
    for (; end < text.size(); ++end) {
        const QChar c = text.at(end);
        if (c == u'.' && !point)
            point = true;
        else if (c < u'0' || c > u'9')
            break;
    }
    return text.left(end);
}

std::optional<double> LessonHourFormat::parse(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}
