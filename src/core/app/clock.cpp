/*
 * Supplies the shared real-time clock, created on its first use.
 */
#include "core/app/clock.h"

const Clock &Clock::system()
{
    static const Clock clock;
    return clock;
}
