/*
 * Tries the value as missing, then as a number, then as text; each failure ends in nullopt, so
 * callers choose their own default.
 */
#include "core/bean/schedule/lenient_int.h"

#include "core/json/json_read.h"

#include <cmath>

std::optional<qint64> LenientInt::parse(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (value.isDouble()) {
        // Integers leave before the detour through double, which cannot hold each one beyond 2^53.
        if (JsonRead::isInteger(value))
            return value.toInteger();
        const double number = std::trunc(value.toDouble());
        // Beyond the range of a 64-bit integer there is nothing to cut to.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2233720368547758e18)
            return std::nullopt;
        return qint64(number);
    }
    bool ok = false;
    // Text is not cut as numbers are: " 42 " gives 42 and the number 2.5 gives 2, but the text
    // "2.5" gives nothing.
    const qint64 parsed = JsonRead::textForm(value).trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}
