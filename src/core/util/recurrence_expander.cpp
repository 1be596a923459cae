#include "recurrence_expander.h"

#include "recurrence_ical.h"

#include "core/util/floor_div.h"
#include "core/util/local_zone.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unordered_map>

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
            = QDate(2000, ical().icalrecurrencetype_month_month(short(month)), 1).daysInMonth();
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
        series.rule.until = ical().icaltime_null_time();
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
    icalrecur_iterator *iterator = ical().icalrecur_iterator_new(series.rule, start);
    if (!iterator)
        return;
    auto freeIterator = qScopeGuard([&] { ical().icalrecur_iterator_free(iterator); });

    if (fromWall.isValid() && !series.counted()) {
        QDate jumpDay = fromWall.date().addDays(-1);
        if (!series.setPositions.isEmpty())
            jumpDay = startOfWeek(jumpDay, series.weekStart);
        const QDateTime jump = wallTime(jumpDay, QTime(0, 0));
        const bool beforeUntil = !hasUntil(series.rule) || jump < fromFloating(series.rule.until);
        if (jump > series.startWall && beforeUntil
            && !ical().icalrecur_iterator_set_start(iterator, toFloating(jump))) {
            ical().icalrecur_iterator_free(iterator);
            iterator = ical().icalrecur_iterator_new(series.rule, start);
            if (!iterator)
                return;
        }
    }

    if (!series.filtered) {
        for (;;) {
            const icaltimetype next = ical().icalrecur_iterator_next(iterator);
            if (ical().icaltime_is_null_time(next))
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
        const icaltimetype next = ical().icalrecur_iterator_next(iterator);
        if (ical().icaltime_is_null_time(next))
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

// A daily, weekly or monthly rule simple enough to compute its dates directly, without
// walking from the series start: no BYSETPOS (except one position of one weekday in a
// monthly rule, which names the n-th weekday), no BY parts finer than a day or coarser than
// a month. Yearly rules with week numbers are computed here too (libical 3.0.16 adds a day
// after the start and drops weeks counted from the year's end): week numbers, plain
// weekdays and months.
struct PlainRule {
    enum class Kind { Daily, Weekly, Monthly, YearlyWeeks };
    Kind kind = Kind::Daily;
    int interval = 1;
    QDate startDate;
    // Daily and yearly: the weekdays allowed (bit per Qt weekday), all when 0.
    int weekdayMask = 0;
    // Yearly: week numbers (negative from the end of the week's year), the week start (Qt
    // weekday) and the months allowed (bit per month, all when 0).
    QList<int> weekNumbers;
    int weekStartDay = Qt::Monday;
    int monthMask = 0;
    // Weekly: days after the week start, ascending; the first day of the series' week.
    QList<int> weekOffsets;
    QDate firstWeek;
    // Monthly: days of the month (negative from its end), or weekdays (Qt) with a position
    // in the month (0 for every one of them).
    QList<int> monthDays;
    QList<std::pair<int, int>> weekdays;
};

bool isEmpty(const short *values)
{
    return values[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

std::optional<PlainRule> plainForm(const Series &series)
{
    const icalrecurrencetype &rule = series.rule;
    if (series.filtered || (rule.rscale && *rule.rscale) || !isEmpty(rule.by_second)
        || !isEmpty(rule.by_minute) || !isEmpty(rule.by_hour) || !isEmpty(rule.by_year_day))
        return std::nullopt;
    PlainRule plain;
    plain.interval = rule.interval;
    plain.startDate = series.startWall.date();
    const QList<int> days = byList(rule.by_day);
    const QList<int> monthDays = byList(rule.by_month_day);
    const QList<int> setPositions = byList(rule.by_set_pos);
    const QList<int> weekNumbers = byList(rule.by_week_no);
    const QList<int> months = byList(rule.by_month);
    if (rule.freq == ICAL_YEARLY_RECURRENCE && !weekNumbers.isEmpty()) {
        if (!monthDays.isEmpty() || !setPositions.isEmpty())
            return std::nullopt;
        plain.kind = PlainRule::Kind::YearlyWeeks;
        for (int day : days) {
            if (ical().icalrecurrencetype_day_position(short(day)) != 0)
                return std::nullopt;
            plain.weekdayMask |= 1
                << qtDayOfWeek(ical().icalrecurrencetype_day_day_of_week(short(day)));
        }
        for (int week : weekNumbers) {
            if (week == 0 || std::abs(week) > 53)
                return std::nullopt;
            plain.weekNumbers << week;
        }
        for (int month : months) {
            const int monthOfYear = ical().icalrecurrencetype_month_month(short(month));
            if (monthOfYear < 1 || monthOfYear > 12
                || ical().icalrecurrencetype_month_is_leap(short(month)))
                return std::nullopt;
            plain.monthMask |= 1 << monthOfYear;
        }
        plain.weekStartDay = qtDayOfWeek(
            rule.week_start == ICAL_NO_WEEKDAY ? ICAL_MONDAY_WEEKDAY : int(rule.week_start));
        return plain;
    }
    if (!weekNumbers.isEmpty() || !months.isEmpty())
        return std::nullopt;
    switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE:
        if (!monthDays.isEmpty() || !setPositions.isEmpty())
            return std::nullopt;
        plain.kind = PlainRule::Kind::Daily;
        for (int day : days)
            plain.weekdayMask |= 1
                << qtDayOfWeek(ical().icalrecurrencetype_day_day_of_week(short(day)));
        return plain;
    case ICAL_WEEKLY_RECURRENCE: {
        if (!monthDays.isEmpty() || !setPositions.isEmpty())
            return std::nullopt;
        plain.kind = PlainRule::Kind::Weekly;
        const int weekStart = rule.week_start == ICAL_NO_WEEKDAY ? ICAL_MONDAY_WEEKDAY
                                                                 : int(rule.week_start);
        QList<int> weekdays;
        for (int day : days)
            weekdays << qtDayOfWeek(ical().icalrecurrencetype_day_day_of_week(short(day)));
        if (weekdays.isEmpty())
            weekdays << plain.startDate.dayOfWeek();
        for (int weekday : weekdays) {
            const int offset = (weekday - qtDayOfWeek(weekStart) + 7) % 7;
            if (!plain.weekOffsets.contains(offset))
                plain.weekOffsets << offset;
        }
        std::sort(plain.weekOffsets.begin(), plain.weekOffsets.end());
        plain.firstWeek = startOfWeek(plain.startDate, weekStart);
        return plain;
    }
    case ICAL_MONTHLY_RECURRENCE:
        plain.kind = PlainRule::Kind::Monthly;
        if (!setPositions.isEmpty()) {
            // One weekday at one position: the n-th such weekday of the month.
            if (setPositions.size() != 1 || days.size() != 1 || !monthDays.isEmpty()
                || ical().icalrecurrencetype_day_position(short(days.first())) != 0
                || setPositions.first() == 0 || std::abs(setPositions.first()) > 5)
                return std::nullopt;
            plain.weekdays << std::pair { setPositions.first(),
                qtDayOfWeek(ical().icalrecurrencetype_day_day_of_week(short(days.first()))) };
            return plain;
        }
        if (!days.isEmpty() && !monthDays.isEmpty())
            return std::nullopt;
        for (int day : days) {
            const int position = ical().icalrecurrencetype_day_position(short(day));
            if (std::abs(position) > 5)
                return std::nullopt;
            plain.weekdays << std::pair { position,
                qtDayOfWeek(ical().icalrecurrencetype_day_day_of_week(short(day))) };
        }
        for (int day : monthDays) {
            if (day == 0 || std::abs(day) > 31)
                return std::nullopt;
            plain.monthDays << day;
        }
        if (days.isEmpty() && monthDays.isEmpty())
            plain.monthDays << plain.startDate.day();
        return plain;
    default:
        return std::nullopt;
    }
}

// The days of one month a monthly rule names, ascending.
QList<int> daysOfMonth(const PlainRule &plain, int year, int month)
{
    const QDate first(year, month, 1);
    const int length = first.daysInMonth();
    QList<int> result;
    for (int day : plain.monthDays) {
        const int resolved = day > 0 ? day : length + day + 1;
        if (resolved >= 1 && resolved <= length)
            result << resolved;
    }
    for (const auto &[position, weekday] : plain.weekdays) {
        const int firstDay = 1 + (weekday - first.dayOfWeek() + 7) % 7;
        const int lastDay = firstDay + 7 * ((length - firstDay) / 7);
        if (position == 0) {
            for (int day = firstDay; day <= length; day += 7)
                result << day;
        } else {
            const int day = position > 0 ? firstDay + 7 * (position - 1) : lastDay + 7 * (position + 1);
            if (day >= 1 && day <= length)
                result << day;
        }
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

// The first day of week 1 of a year: the first week that has at least four of its days in
// the year.
QDate firstWeekOfYear(int year, int weekStartDay)
{
    const QDate first(year, 1, 1);
    const QDate weekStart = first.addDays(-((first.dayOfWeek() - weekStartDay + 7) % 7));
    return weekStart.daysTo(first) >= 4 ? weekStart.addDays(7) : weekStart;
}

// Whether a date lies in one of the week numbers, counted in the year its week belongs to
// (the days of 29 December 2025 to 4 January 2026 are all in week 1 of 2026).
bool inWeekNumbers(const QDate &date, const QList<int> &weekNumbers, int weekStartDay)
{
    int year = date.year();
    QDate weekOne = firstWeekOfYear(year, weekStartDay);
    QDate nextWeekOne = firstWeekOfYear(year + 1, weekStartDay);
    if (date >= nextWeekOne) {
        weekOne = nextWeekOne;
        nextWeekOne = firstWeekOfYear(++year + 1, weekStartDay);
    } else if (date < weekOne) {
        nextWeekOne = weekOne;
        weekOne = firstWeekOfYear(--year, weekStartDay);
    }
    const qint64 week = weekOne.daysTo(date) / 7 + 1;
    const qint64 weeks = weekOne.daysTo(nextWeekOne) / 7;
    return std::any_of(weekNumbers.begin(), weekNumbers.end(), [&](int number) {
        return number > 0 ? number == week : weeks + 1 + number == week;
    });
}

// Calls emit with the rule's dates from `from` to `to` (both included) in order, jumping
// straight to the period that holds `from`, until emit returns false.
template <class Emit>
void forEachPlainDate(const PlainRule &plain, const QDate &from, const QDate &to, Emit emit)
{
    const QDate begin = std::max(from, plain.startDate);
    if (begin > to)
        return;
    switch (plain.kind) {
    case PlainRule::Kind::Daily: {
        const qint64 steps = (plain.startDate.daysTo(begin) + plain.interval - 1) / plain.interval;
        for (QDate date = plain.startDate.addDays(steps * plain.interval); date <= to;
             date = date.addDays(plain.interval)) {
            if ((!plain.weekdayMask || (plain.weekdayMask & (1 << date.dayOfWeek())))
                && !emit(date))
                return;
        }
        return;
    }
    case PlainRule::Kind::Weekly: {
        const qint64 period = 7LL * plain.interval;
        const qint64 first = floorDiv(plain.firstWeek.daysTo(begin), period);
        for (QDate week = plain.firstWeek.addDays(first * period); week <= to;
             week = week.addDays(period)) {
            for (int offset : plain.weekOffsets) {
                const QDate date = week.addDays(offset);
                if (date > to)
                    return;
                if (date >= begin && !emit(date))
                    return;
            }
        }
        return;
    }
    case PlainRule::Kind::Monthly: {
        const auto monthIndex = [](const QDate &date) {
            return qint64(date.year()) * 12 + date.month() - 1;
        };
        const qint64 startMonth = monthIndex(plain.startDate);
        qint64 month
            = startMonth + floorDiv(monthIndex(begin) - startMonth, plain.interval) * plain.interval;
        for (;; month += plain.interval) {
            const int year = int(floorDiv(month, 12));
            const int monthOfYear = int(month - qint64(year) * 12) + 1;
            if (QDate(year, monthOfYear, 1) > to)
                return;
            for (int day : daysOfMonth(plain, year, monthOfYear)) {
                const QDate date(year, monthOfYear, day);
                if (date > to)
                    return;
                if (date >= begin && !emit(date))
                    return;
            }
        }
    }
    case PlainRule::Kind::YearlyWeeks: {
        // A date's year is its calendar year, also for a week shared with the next year.
        // The calendar repeats every 400 years: that many years without a date have none.
        const int startYear = plain.startDate.year();
        int yearsWithout = 0;
        for (int year = startYear
                 + int(floorDiv(begin.year() - startYear, plain.interval)) * plain.interval;
             year <= to.year() && yearsWithout < 400; year += plain.interval) {
            const QDate last = std::min(QDate(year, 12, 31), to);
            ++yearsWithout;
            for (QDate date = std::max(QDate(year, 1, 1), begin); date <= last;
                 date = date.addDays(1)) {
                if ((plain.weekdayMask && !(plain.weekdayMask & (1 << date.dayOfWeek())))
                    || (plain.monthMask && !(plain.monthMask & (1 << date.month())))
                    || !inWeekNumbers(date, plain.weekNumbers, plain.weekStartDay))
                    continue;
                yearsWithout = 0;
                if (!emit(date))
                    return;
            }
        }
        return;
    }
    }
}

// A series read once and kept for every later window: its rule, bounded by the last
// occurrence when it counts them, and its plain form where it has one.
struct PreparedSeries {
    Series series;
    std::optional<PlainRule> plain;
    // The wall time after which nothing occurs, for a bounded series.
    std::optional<QDateTime> lastWall;
    bool counted = false;
    bool empty = false;
};

// The wall time of the last occurrence of a counted series (none when it has none). The
// series can then run as one bounded by UNTIL, which may skip ahead to a window.
std::optional<QDateTime> lastOfCounted(const Series &series)
{
    std::optional<QDateTime> last;
    forEachOccurrence(series, {}, {}, [&](const QDateTime &wall) { last = wall; });
    return last;
}

// The same for a plain rule, counted on its own dates; the last before UNTIL when it does not
// count.
std::optional<QDateTime> lastOfPlain(const PlainRule &plain, const Series &series)
{
    const QTime time = series.startWall.time().addMSecs(-series.msec);
    const std::optional<QDateTime> until
        = hasUntil(series.rule) ? std::optional(fromFloating(series.rule.until)) : std::nullopt;
    std::optional<QDateTime> last;
    int counted = 0;
    forEachPlainDate(plain, plain.startDate, until ? until->date() : QDate(9999, 12, 31),
        [&](const QDate &date) {
            const QDateTime wall = wallTime(date, time);
            if (until && wall > *until)
                return false;
            last = wall;
            return series.rule.count <= 0 || ++counted < series.rule.count;
        });
    return last;
}

std::shared_ptr<const PreparedSeries> prepared(const QString &rule, const QDateTime &seriesStart)
{
    struct Key {
        QString rule;
        qint64 startWallMs;
        bool operator==(const Key &other) const
        {
            return startWallMs == other.startWallMs && rule == other.rule;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key &key) const
        {
            return qHashMulti(0, key.rule, key.startWallMs);
        }
    };
    struct Cache {
        quint64 generation = 0;
        std::unordered_map<Key, std::shared_ptr<const PreparedSeries>, KeyHash> entries;
    };
    thread_local Cache cache;

    // Values that depend on the zone (a UTC start or UNTIL on the local clock) go with it.
    const quint64 generation = LocalZone::Offsets::current().generation();
    if (cache.generation != generation) {
        cache.entries.clear();
        cache.generation = generation;
    }
    if (!seriesStart.isValid())
        return nullptr;
    Key key { rule, wallTimeOf(seriesStart).toMSecsSinceEpoch() };
    const auto found = cache.entries.find(key);
    if (found != cache.entries.end())
        return found->second;

    std::shared_ptr<PreparedSeries> entry;
    if (std::optional<Series> series = prepare(rule, seriesStart)) {
        entry = std::make_shared<PreparedSeries>();
        entry->series = std::move(*series);
        entry->plain = plainForm(entry->series);
        entry->counted = entry->series.counted();
        if (entry->counted) {
            const std::optional<QDateTime> last = entry->plain
                ? lastOfPlain(*entry->plain, entry->series)
                : lastOfCounted(entry->series);
            if (last)
                boundBy(entry->series, *last);
            else
                entry->empty = true;
        }
        const Series &s = entry->series;
        if (s.untilWall)
            entry->lastWall = s.untilWall;
        else if (hasUntil(s.rule))
            entry->lastWall = fromFloating(s.rule.until);
    }
    if (cache.entries.size() >= 4096)
        cache.entries.clear();
    cache.entries.emplace(std::move(key), entry);
    return entry;
}

// The local instant of a wall time. A time that a daylight-saving change skips is read with
// the offset before the change (02:30 becomes 03:30); a time it repeats is the first one.
std::pair<qint64, int> localInstant(LocalZone::Offsets &offsets, qint64 wallMs)
{
    const int before = offsets.at(wallMs - kDayMs);
    const int after = offsets.at(wallMs + kDayMs);
    if (before == after)
        return { wallMs - before * 1000LL, before };
    // The larger offset gives the earlier instant; take it when it is valid.
    for (int offset : { std::max(before, after), std::min(before, after) }) {
        if (offsets.at(wallMs - offset * 1000LL) == offset)
            return { wallMs - offset * 1000LL, offset };
    }
    return { wallMs - before * 1000LL, before };
}

// Converts the wall times of one expansion. Within a short window free of offset changes
// every occurrence takes the window's offset; otherwise each one first tries the offset of
// the one before, which is right when it gives back the same wall time (and the first of a
// repeated hour unless two changes fell between them).
class LocalInstants {
public:
    LocalInstants(LocalZone::Offsets &offsets, std::optional<int> fixedOffset)
        : m_offsets(offsets)
        , m_offset(fixedOffset)
        , m_fixed(fixedOffset.has_value())
    { }

    qint64 operator()(qint64 wallMs)
    {
        if (m_fixed)
            return wallMs - *m_offset * 1000LL;
        if (m_offset && m_offsets.at(wallMs - *m_offset * 1000LL) == *m_offset)
            return wallMs - *m_offset * 1000LL;
        const auto [ms, offset] = localInstant(m_offsets, wallMs);
        m_offset = offset;
        return ms;
    }

private:
    LocalZone::Offsets &m_offsets;
    std::optional<int> m_offset;
    bool m_fixed;
};

qint64 minuteOf(qint64 ms)
{
    return ms >= 0 ? ms / 60000 : (ms - 59999) / 60000;
}

qint64 wallMsOf(const QDate &date, const QTime &time)
{
    constexpr qint64 epochDay = 2440588; // 1970-01-01
    return (date.toJulianDay() - epochDay) * kDayMs + time.msecsSinceStartOfDay();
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
    const std::shared_ptr<const PreparedSeries> entry = prepared(rule, seriesStart);
    if (!entry || entry->empty)
        return {};
    const Series &series = entry->series;

    LocalZone::Offsets &offsets = LocalZone::Offsets::current();
    const QDateTime startWall = wallTimeOf(windowStart);
    // A day's margin on both sides covers any offset between wall time and instant.
    const QDateTime fromWall = startWall.addDays(-1);
    // An ended series costs this check only.
    if (entry->lastWall && *entry->lastWall < fromWall)
        return {};
    const QDateTime endWall = wallTimeOf(windowEnd);

    QSet<qint64> excluded;
    for (const QDateTime &exclusion : exclusions) {
        if (exclusion.isValid())
            excluded.insert(minuteOf(exclusion.toMSecsSinceEpoch()));
    }

    // A window of a week or less whose offset is the same a day before and a day after holds
    // no offset change (no zone changes twice within nine days).
    std::optional<int> fixedOffset;
    if (endMs - startMs <= 7 * kDayMs) {
        const int before = offsets.at(startMs - kDayMs);
        if (before == offsets.at(endMs + kDayMs))
            fixedOffset = before;
    }
    LocalInstants toLocal(offsets, fixedOffset);

    QList<qint64> found;
    const qint64 fromWallMs = fromWall.toMSecsSinceEpoch();
    const auto take = [&](qint64 wallMs) {
        if (wallMs < fromWallMs)
            return;
        const qint64 ms = toLocal(wallMs + series.msec);
        if (ms >= startMs && ms < endMs && !excluded.contains(minuteOf(ms)))
            found.append(ms);
    };
    const QDateTime limitWall = endWall.addDays(1);
    if (entry->plain) {
        QDateTime lastWall = limitWall;
        if (entry->lastWall && *entry->lastWall < lastWall)
            lastWall = *entry->lastWall;
        const qint64 lastWallMs = lastWall.toMSecsSinceEpoch();
        const QTime time = series.startWall.time().addMSecs(-series.msec);
        forEachPlainDate(*entry->plain, fromWall.date(), lastWall.date(), [&](const QDate &date) {
            const qint64 wallMs = wallMsOf(date, time);
            if (wallMs > lastWallMs)
                return false;
            take(wallMs);
            return true;
        });
    } else {
        forEachOccurrence(series, startWall, limitWall,
            [&](const QDateTime &wall) { take(wall.toMSecsSinceEpoch()); });
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    QList<QDateTime> result;
    result.reserve(found.size());
    for (qint64 ms : std::as_const(found))
        result.append(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
    return result;
}

std::optional<QDateTime> lastOccurrence(const QString &rule, const QDateTime &seriesStart)
{
    const std::shared_ptr<const PreparedSeries> entry = prepared(rule, seriesStart);
    if (!entry || entry->empty || !entry->series.bounded())
        return std::nullopt;
    std::optional<QDateTime> last = entry->counted ? entry->lastWall : std::nullopt;
    if (!entry->counted && entry->plain)
        last = lastOfPlain(*entry->plain, entry->series);
    else if (!entry->counted)
        forEachOccurrence(entry->series, {}, {}, [&](const QDateTime &wall) { last = wall; });
    if (!last)
        return std::nullopt;
    const qint64 ms = localInstant(LocalZone::Offsets::current(),
        last->addMSecs(entry->series.msec).toMSecsSinceEpoch())
                          .first;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

} // namespace RecurrenceExpander
