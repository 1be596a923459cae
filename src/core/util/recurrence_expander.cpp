#include "recurrence_expander.h"

#include "recurrence_ical.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace RecurrenceIcal;

namespace {

constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

// A series prepared for iteration. libical iterates most rules alone; for the shapes it gets
// wrong (weekly BYSETPOS, daily negative BYMONTHDAY) it iterates a plainer rule and we
// filter, count and bound the result ourselves.
struct Series {
    icalrecurrencetype rule;
    QDateTime startWall;
    int msec = 0;
    bool filtered = false;
    // Only when filtered:
    QList<int> setPositions;
    QList<int> monthDays;
    int count = 0;
    std::optional<QDateTime> untilWall;
    int weekStart = ICAL_MONDAY_WEEKDAY;

    bool bounded() const { return rule.count > 0 || hasUntil(rule) || count > 0 || untilWall; }
    bool counted() const { return rule.count > 0 || count > 0; }
};

int qtDayOfWeek(int icalDay)
{
    return icalDay == ICAL_SUNDAY_WEEKDAY ? 7 : icalDay - 1;
}

QDate startOfWeek(const QDate &date, int icalWeekStart)
{
    const int offset = (date.dayOfWeek() - qtDayOfWeek(icalWeekStart) + 7) % 7;
    return date.addDays(-offset);
}

// A day of the month that none of the rule's months has (30 February): libical would search
// to its last year for it on every call.
bool namesNoDate(const icalrecurrencetype &rule)
{
    const QList<int> months = byList(rule.by_month);
    const QList<int> days = byList(rule.by_month_day);
    if (months.isEmpty() || days.isEmpty() || !byList(rule.by_day).isEmpty())
        return false;
    return std::none_of(months.begin(), months.end(), [&](int month) {
        const int length
            = QDate(2000, icalrecurrencetype_month_month(short(month)), 1).daysInMonth();
        return std::any_of(
            days.begin(), days.end(), [&](int day) { return std::abs(day) <= length; });
    });
}

std::optional<Series> prepare(const QString &text, const QDateTime &seriesStart)
{
    if (!seriesStart.isValid())
        return std::nullopt;
    std::optional<icalrecurrencetype> parsed = parse(text);
    if (!parsed || namesNoDate(*parsed))
        return std::nullopt;

    Series series;
    series.rule = *parsed;
    series.startWall = wallTimeOf(seriesStart);
    series.msec = series.startWall.time().msec();
    // Bound the series on the local clock: a UTC UNTIL compared with floating times would
    // end it hours early or late.
    if (hasUntil(series.rule)) {
        series.rule.until = toFloating(untilWallTime(series.rule));
        series.rule.until.is_date = 0;
    }

    const QList<int> monthDays = byList(series.rule.by_month_day);
    const bool weeklySetPos
        = series.rule.freq == ICAL_WEEKLY_RECURRENCE && !byList(series.rule.by_set_pos).isEmpty();
    const bool dailyFromMonthEnd = series.rule.freq == ICAL_DAILY_RECURRENCE
        && std::any_of(monthDays.begin(), monthDays.end(), [](int day) { return day < 0; });
    if (!weeklySetPos && !dailyFromMonthEnd)
        return series;

    series.filtered = true;
    series.count = series.rule.count;
    series.rule.count = 0;
    if (hasUntil(series.rule)) {
        series.untilWall = fromFloating(series.rule.until);
        series.rule.until = icaltime_null_time();
    }
    series.weekStart = series.rule.week_start;
    if (weeklySetPos) {
        // The first week counts from the series start, as python-dateutil reads it.
        series.setPositions = byList(series.rule.by_set_pos);
        clearByList(series.rule.by_set_pos);
    } else {
        series.monthDays = monthDays;
        clearByList(series.rule.by_month_day);
    }
    return series;
}

bool matchesMonthDay(const QDate &date, const QList<int> &monthDays)
{
    return std::any_of(monthDays.begin(), monthDays.end(), [&](int day) {
        return day > 0 ? date.day() == day : date.day() == date.daysInMonth() + day + 1;
    });
}

// The wall times of the series' occurrences in order. With a valid fromWall, iteration may
// begin near it instead of at the start (only for series without COUNT); with a valid
// limitWall it stops once past it.
void forEachOccurrence(const Series &series, const QDateTime &fromWall, const QDateTime &limitWall,
    const std::function<void(const QDateTime &)> &emit)
{
    const icaltimetype start = toFloating(series.startWall);
    icalrecur_iterator *iterator = icalrecur_iterator_new(series.rule, start);
    if (!iterator)
        return;
    auto freeIterator = qScopeGuard([&] { icalrecur_iterator_free(iterator); });

    if (fromWall.isValid() && !series.counted()) {
        QDate jumpDay = fromWall.date().addDays(-1);
        if (!series.setPositions.isEmpty())
            jumpDay = startOfWeek(jumpDay, series.weekStart);
        const QDateTime jump = wallTime(jumpDay, QTime(0, 0));
        const bool beforeUntil = !hasUntil(series.rule) || jump < fromFloating(series.rule.until);
        if (jump > series.startWall && beforeUntil
            && !icalrecur_iterator_set_start(iterator, toFloating(jump))) {
            icalrecur_iterator_free(iterator);
            iterator = icalrecur_iterator_new(series.rule, start);
            if (!iterator)
                return;
        }
    }

    if (!series.filtered) {
        for (;;) {
            const icaltimetype next = icalrecur_iterator_next(iterator);
            if (icaltime_is_null_time(next))
                return;
            const QDateTime wall = fromFloating(next);
            if (limitWall.isValid() && wall > limitWall)
                return;
            emit(wall);
        }
    }

    int emitted = 0;
    bool done = false;
    auto deliver = [&](const QDateTime &wall) {
        if (done || wall < series.startWall)
            return;
        if ((series.untilWall && wall > *series.untilWall)
            || (series.count > 0 && emitted >= series.count)) {
            done = true;
            return;
        }
        ++emitted;
        emit(wall);
    };

    QList<QDateTime> week;
    auto flushWeek = [&] {
        QList<QDateTime> picked;
        for (int position : series.setPositions) {
            const qsizetype index = position > 0 ? position - 1 : week.size() + position;
            if (index >= 0 && index < week.size() && !picked.contains(week[index]))
                picked.append(week[index]);
        }
        std::sort(picked.begin(), picked.end());
        for (const QDateTime &wall : picked)
            deliver(wall);
        week.clear();
    };

    // A candidate this far past the last wanted time belongs to a later week than any wanted
    // one, so every week that matters is complete when it arrives.
    QDateTime stopWall = limitWall;
    if (series.untilWall && (!stopWall.isValid() || *series.untilWall < stopWall))
        stopWall = *series.untilWall;
    if (stopWall.isValid() && !series.setPositions.isEmpty())
        stopWall = stopWall.addDays(7);

    while (!done) {
        const icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next))
            break;
        const QDateTime wall = fromFloating(next);
        if (series.setPositions.isEmpty()) {
            if (stopWall.isValid() && wall > stopWall)
                break;
            if (matchesMonthDay(wall.date(), series.monthDays))
                deliver(wall);
            continue;
        }
        if (!week.isEmpty()
            && startOfWeek(week.first().date(), series.weekStart)
                != startOfWeek(wall.date(), series.weekStart))
            flushWeek();
        if (stopWall.isValid() && wall > stopWall)
            break;
        week.append(wall);
    }
    flushWeek();
}

// The wall time of the last occurrence of a counted series (none when it has none), found
// once per rule and start. The series can then run as one bounded by UNTIL, which may skip
// ahead to the window instead of counting from its start on every repaint.
std::optional<QDateTime> lastOfCounted(const QString &rule, const Series &series)
{
    thread_local QHash<QString, std::optional<QDateTime>> cache;
    const QString key
        = rule + QLatin1Char('@') + QString::number(series.startWall.toMSecsSinceEpoch());
    const auto cached = cache.constFind(key);
    if (cached != cache.constEnd())
        return *cached;
    std::optional<QDateTime> last;
    forEachOccurrence(series, {}, {}, [&](const QDateTime &wall) { last = wall; });
    if (cache.size() >= 4096)
        cache.clear();
    cache.insert(key, last);
    return last;
}

void boundBy(Series &series, const QDateTime &lastWall)
{
    if (series.filtered) {
        series.count = 0;
        series.untilWall = lastWall;
    } else {
        series.rule.count = 0;
        series.rule.until = toFloating(lastWall);
    }
}

// The local clock's offset from UTC at an instant, in seconds. Each local conversion may read
// the zone file's status, so this takes one where offsetFromUtc() would take two.
int localOffsetAt(qint64 ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    return int((wallTime(local.date(), local.time()).toMSecsSinceEpoch() - ms) / 1000);
}

struct Instant {
    qint64 ms;
    QDateTime local;
};

Instant instantWithOffset(qint64 wallMs, int offset)
{
    const qint64 ms = wallMs - offset * 1000LL;
    return { ms, QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime) };
}

// The local instant of a wall time. A time that a daylight-saving change skips is read with
// the offset before the change (02:30 becomes 03:30); a time it repeats is the first one.
std::pair<Instant, int> localInstant(const QDateTime &wall)
{
    const qint64 wallMs = wall.toMSecsSinceEpoch();
    const int before = localOffsetAt(wallMs - kDayMs);
    const int after = localOffsetAt(wallMs + kDayMs);
    if (before == after)
        return { instantWithOffset(wallMs, before), before };
    // The larger offset gives the earlier instant; take it when it is valid.
    for (int offset : { std::max(before, after), std::min(before, after) }) {
        if (localOffsetAt(wallMs - offset * 1000LL) == offset)
            return { instantWithOffset(wallMs, offset), offset };
    }
    return { instantWithOffset(wallMs, before), before };
}

// Converts the wall times of one expansion. Within a short window free of offset changes
// every occurrence takes the window's offset; otherwise each one first tries the offset of
// the one before, which is right when it gives back the same wall time (and the first of a
// repeated hour unless two changes fell between them).
class LocalInstants {
public:
    explicit LocalInstants(std::optional<int> fixedOffset = {})
        : m_offset(fixedOffset)
        , m_fixed(fixedOffset.has_value())
    { }

    Instant operator()(const QDateTime &wall)
    {
        const qint64 wallMs = wall.toMSecsSinceEpoch();
        if (m_fixed)
            return instantWithOffset(wallMs, *m_offset);
        if (m_offset) {
            Instant guess = instantWithOffset(wallMs, *m_offset);
            if (guess.local.time() == wall.time() && guess.local.date() == wall.date())
                return guess;
        }
        auto [exact, offset] = localInstant(wall);
        m_offset = offset;
        return exact;
    }

private:
    std::optional<int> m_offset;
    bool m_fixed;
};

qint64 minuteOf(qint64 ms)
{
    return ms >= 0 ? ms / 60000 : (ms - 59999) / 60000;
}

} // namespace

namespace RecurrenceExpander {

QList<QDateTime> occurrences(const QString &rule, const QDateTime &seriesStart,
    const QDateTime &windowStart, const QDateTime &windowEnd, const QList<QDateTime> &exclusions)
{
    if (!windowStart.isValid() || !windowEnd.isValid() || !seriesStart.isValid())
        return {};
    // Compare as epoch numbers: every comparison of local QDateTimes converts again.
    const qint64 startMs = windowStart.toMSecsSinceEpoch();
    const qint64 endMs = windowEnd.toMSecsSinceEpoch();
    if (endMs <= startMs || endMs <= seriesStart.toMSecsSinceEpoch())
        return {};
    std::optional<Series> series = prepare(rule, seriesStart);
    if (!series)
        return {};
    if (series->counted()) {
        const std::optional<QDateTime> last = lastOfCounted(rule, *series);
        if (!last)
            return {};
        boundBy(*series, *last);
    }

    QSet<qint64> excluded;
    for (const QDateTime &exclusion : exclusions) {
        if (exclusion.isValid())
            excluded.insert(minuteOf(exclusion.toMSecsSinceEpoch()));
    }

    const QDateTime startWall = wallTimeOf(windowStart);
    const QDateTime endWall = wallTimeOf(windowEnd);
    // A window of a week or less whose offset is the same a day before and a day after holds
    // no offset change (no zone changes twice within nine days).
    std::optional<int> fixedOffset;
    if (endMs - startMs <= 7 * kDayMs) {
        const int before = localOffsetAt(startMs - kDayMs);
        if (before == localOffsetAt(endMs + kDayMs))
            fixedOffset = before;
    }
    LocalInstants toLocal(fixedOffset);

    QList<Instant> found;
    // A day's margin on both sides covers any offset between wall time and instant.
    const QDateTime fromWall = startWall.addDays(-1);
    forEachOccurrence(*series, startWall, endWall.addDays(1), [&](const QDateTime &wall) {
        if (wall < fromWall)
            return;
        Instant occurrence = toLocal(wall.addMSecs(series->msec));
        if (occurrence.ms >= startMs && occurrence.ms < endMs
            && !excluded.contains(minuteOf(occurrence.ms)))
            found.append(std::move(occurrence));
    });
    std::sort(
        found.begin(), found.end(), [](const Instant &a, const Instant &b) { return a.ms < b.ms; });
    QList<QDateTime> result;
    result.reserve(found.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (i == 0 || found[i].ms != found[i - 1].ms)
            result.append(found[i].local);
    }
    return result;
}

std::optional<QDateTime> lastOccurrence(const QString &rule, const QDateTime &seriesStart)
{
    const std::optional<Series> series = prepare(rule, seriesStart);
    if (!series || !series->bounded())
        return std::nullopt;
    std::optional<QDateTime> last;
    if (series->counted())
        last = lastOfCounted(rule, *series);
    else
        forEachOccurrence(*series, {}, {}, [&](const QDateTime &wall) { last = wall; });
    if (!last)
        return std::nullopt;
    return localInstant(last->addMSecs(series->msec)).first.local;
}

} // namespace RecurrenceExpander
