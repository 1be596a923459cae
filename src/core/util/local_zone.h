#pragma once

#include <QtGlobal>

class QDateTime;

// The process's local time zone. With TZ unset the C library checks the zone file on every
// local-time conversion; pinning reads it once. A change of the system's zone while the app
// runs is followed at its next start.
namespace LocalZone {

// When TZ is unset, sets it to the zone the system names now. Call first in main(), before
// any thread exists; a TZ already set is kept as it is.
void pinProcessZone();

// What the local clock reads at a time, as milliseconds since its 1970-01-01 00:00: taken
// from a local time's own fields, where its instant (toMSecsSinceEpoch) asks the C library's
// mktime each time, a few microseconds, which thousands of lessons made tens of milliseconds.
// Equal instants read the same; readings are in the instants' order but for the zone's
// changes of offset, each less than wallClockShiftMs. An invalid time reads the least value.
qint64 wallClockMs(const QDateTime &time);
constexpr qint64 wallClockShiftMs = 2 * 24 * 60 * 60 * 1000LL;

// Offsets of the local zone, cached by day. Each instance belongs to one thread; current()
// starts afresh whenever TZ has changed since the last call.
class Offsets {
public:
    static Offsets &current();

    // Seconds east of UTC at an instant, as a local-time conversion of it gives.
    int at(qint64 utcMs);
    // Changes whenever the zone does, for caches of values derived from it.
    quint64 generation() const { return m_generation; }

private:
    struct Day {
        int before;
        qint64 changeSecs; // first second with `after`; past the day when none
        int after;
    };
    Day day(qint64 dayIndex);

    static constexpr int kCacheDays = 64;
    quint64 m_generation = 0;
    qint64 m_keys[kCacheDays];
    Day m_days[kCacheDays];
};

} // namespace LocalZone
