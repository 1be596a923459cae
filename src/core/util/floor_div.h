#pragma once

#include <QtGlobal>

// Division rounding towards negative infinity, for day and month indexes before 1970.
constexpr qint64 floorDiv(qint64 value, qint64 divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}
