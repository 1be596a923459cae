#include "core/util/local_zone.h"

#include "core/util/floor_div.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <limits>

namespace {

constexpr qint64 kDaySecs = 24 * 60 * 60;

int offsetAtSecond(qint64 secs)
{
    const time_t t = time_t(secs);
    tm parts {};
    tzset();
    if (!localtime_r(&t, &parts))
        return 0;
    return int(parts.tm_gmtoff);
}

} // namespace

namespace LocalZone {

qint64 wallClockMs(const QDateTime &time)
{
    if (!time.isValid())
        return std::numeric_limits<qint64>::min();
    // A time given in UTC, an offset or another zone reads as the local clock shows its instant.
    const QDateTime local = time.timeSpec() == Qt::LocalTime ? time : time.toLocalTime();
    const qint64 days = local.date().toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    return days * kDaySecs * 1000 + local.time().msecsSinceStartOfDay();
}

void pinProcessZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // A link into the zone database names the zone, which child processes and ICU read too;
    // otherwise the C library's own default file, read once.
    QByteArray zone = QByteArrayLiteral(":/etc/localtime");
    const QString target = QFileInfo(QStringLiteral("/etc/localtime")).canonicalFilePath();
    const QString database = QStringLiteral("/usr/share/zoneinfo/");
    if (target.startsWith(database)) {
        zone = target.mid(database.size()).toUtf8();
    }
    qputenv("TZ", zone);
    tzset();
}

Offsets &Offsets::current()
{
    struct Holder {
        Offsets offsets;
        QByteArray zone;
        bool zoneSet = false;
        bool filled = false;
    };
    thread_local Holder holder;
    const char *zone = std::getenv("TZ");
    const bool changed = !holder.filled || holder.zoneSet != (zone != nullptr)
        || (zone && holder.zone != zone);
    if (changed) {
        holder.filled = true;
        holder.zoneSet = zone != nullptr;
        holder.zone = zone ? QByteArray(zone) : QByteArray();
        ++holder.offsets.m_generation;
        std::fill(std::begin(holder.offsets.m_keys), std::end(holder.offsets.m_keys),
            std::numeric_limits<qint64>::min());
    }
    return holder.offsets;
}

int Offsets::at(qint64 utcMs)
{
    const qint64 secs = floorDiv(utcMs, 1000);
    const Day found = day(floorDiv(secs, kDaySecs));
    return secs < found.changeSecs ? found.before : found.after;
}

Offsets::Day Offsets::day(qint64 dayIndex)
{
    const int slot = int(((dayIndex % kCacheDays) + kCacheDays) % kCacheDays);
    if (m_keys[slot] == dayIndex)
        return m_days[slot];
    const qint64 first = dayIndex * kDaySecs;
    const qint64 last = first + kDaySecs - 1;
    Day found { offsetAtSecond(first), last + 1, offsetAtSecond(last) };
    if (found.before != found.after) {
        // A zone changes its offset at most once a day: find the second it does.
        qint64 low = first;
        qint64 high = last;
        while (high - low > 1) {
            const qint64 middle = low + (high - low) / 2;
            (offsetAtSecond(middle) == found.before ? low : high) = middle;
        }
        found.changeSecs = high;
    } else {
        found.after = found.before;
    }
    m_keys[slot] = dayIndex;
    m_days[slot] = found;
    return found;
}

} // namespace LocalZone
