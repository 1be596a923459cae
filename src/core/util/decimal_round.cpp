/*
 * Scales by a power of ten, nudges, rounds and scales back; the nudge follows the sign, so -1.005
 * gives -1.01 just as 1.005 gives 1.01.
 */
#include "core/util/decimal_round.h"

#include <cmath>

double DecimalRound::halfAwayFromZero(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale + (value < 0 ? -1e-9 : 1e-9)) / scale;
}
