// Expanding 500 mixed series over one visible week, against libical iterating the same rules:
// from the window start where it can skip there, from the series start for rules with COUNT.
#include "bench_ratio.h"
#include "core/util/local_zone.h"
#include "core/util/recurrence_expander.h"

#include <QRandomGenerator>
#include <QStringList>
#include <libical/ical.h>

namespace {

// The project is given the text of the rule, while libical iterates the parsed form, which is read
// once while the list is built and so lies outside the timing. The exclusions go to the project
// alone.
struct Series {
    QString rule;
    QDateTime start;
    QList<QDateTime> exclusions;
    icalrecurrencetype parsed;
};

// The null time has no zone, so libical compares these values by their calendar fields without
// converting them.
icaltimetype floating(const QDateTime &local)
{
    icaltimetype value = icaltime_null_time();
    value.year = local.date().year();
    value.month = local.date().month();
    value.day = local.date().day();
    value.hour = local.time().hour();
    value.minute = local.time().minute();
    value.second = local.time().second();
    return value;
}

// Monday comes first, to match QDate::dayOfWeek() - 1.
const char *const kDays[] = { "MO", "TU", "WE", "TH", "FR", "SA", "SU" };

// Daily, weekly on one to three days every one to three weeks, monthly by day and by weekday;
// a third end by COUNT, a third by UNTIL, a fifth ended before the window, some with exclusions.
QList<Series> mixedSeries(const QDateTime &weekStart)
{
    // The fixed seed gives the same list on every run. An added or moved draw changes all the
    // series after it.
    QRandomGenerator random(19);
    QList<Series> list;
    for (int i = 0; i < 500; ++i) {
        const bool ended = i % 5 == 0;
        const int ending = i % 3; // 0 COUNT, 1 UNTIL, 2 endless
        // Rules with COUNT that have not ended start at most 399 days back, against 3649 for the
        // rest, because the baseline has to walk them from their start.
        const int daysBack = ending == 0 && !ended ? int(random.bounded(20, 400))
                                                   : int(random.bounded(20, 3650));
        const QDateTime start(weekStart.date().addDays(-daysBack),
            QTime(8 + int(random.bounded(12)), 15 * int(random.bounded(4))));
        QStringList parts;
        int perYear = 365;
        switch (i % 4) {
        case 0:
            parts << QStringLiteral("FREQ=DAILY;INTERVAL=%1").arg(1 + int(random.bounded(2)));
            break;
        case 1: {
            const int interval = 1 + int(random.bounded(3));
            const int days = 1 + int(random.bounded(3));
            QStringList codes;
            const int first = int(random.bounded(7));
            // Steps of two keep up to three days distinct: first = 6 gives SU, TU, TH.
            for (int d = 0; d < days; ++d)
                codes << QString::fromLatin1(kDays[(first + d * 2) % 7]);
            parts << QStringLiteral("FREQ=WEEKLY;INTERVAL=%1;BYDAY=%2")
                         .arg(interval)
                         .arg(codes.join(QLatin1Char(',')));
            // Whole-number division is enough for an estimate: two days every three weeks give 104
            // / 3 = 34 a year.
            perYear = 52 * days / interval;
            break;
        }
        case 2:
            parts << QStringLiteral("FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=%1").arg(start.date().day());
            perYear = 12;
            break;
        default:
            // The position is which such weekday of the month the start falls on: day 17 gives 16
            // / 7 + 1 = 3, the third.
            parts << QStringLiteral("FREQ=MONTHLY;INTERVAL=1;BYDAY=%1;BYSETPOS=%2")
                         .arg(QString::fromLatin1(kDays[start.date().dayOfWeek() - 1]))
                         .arg((start.date().day() - 1) / 7 + 1);
            perYear = 12;
            break;
        }
        if (ending == 0) {
            // Enough to reach past the window unless the series has ended.
            const int reach = daysBack * perYear / 365 + 10;
            // For two days every week begun 365 days back, reach is 104 + 10 = 114, so COUNT is
            // 314, or 38 for a series marked as ended.
            parts << QStringLiteral("COUNT=%1").arg(ended ? std::max(1, reach / 3) : reach + 200);
        } else if (ending == 1 || ended) {
            // An ended series lands here even when its ending is 2. Its last day is a third of the
            // way back: begun 300 days before the week, it stops 100 days before it.
            const QDate until = ended ? weekStart.date().addDays(-daysBack / 3)
                                      : weekStart.date().addDays(30 + int(random.bounded(400)));
            parts << QStringLiteral("UNTIL=%1T155959Z").arg(until.toString(QStringLiteral("yyyyMMdd")));
        }
        Series series;
        series.rule = parts.join(QLatin1Char(';'));
        series.start = start;
        if (i % 6 == 0) {
            // Four days of the visible week are excluded at the series' own time; where no
            // occurrence falls there, nothing is removed. The fifth exclusion lies at least 13
            // days before the window.
            for (int d = 0; d < 7; d += 2)
                series.exclusions << QDateTime(weekStart.date().addDays(d), start.time());
            series.exclusions << start.addDays(7);
        }
        series.parsed = icalrecurrencetype_from_string(series.rule.toLatin1().constData());
        list.append(series);
    }
    return list;
}

} // namespace

int main()
{
    LocalZone::pinProcessZone();
    const QDateTime weekStart(QDate(2026, 3, 2), QTime(0, 0));
    const QDateTime weekEnd = weekStart.addDays(7);
    const QList<Series> series = mixedSeries(weekStart);
    const icaltimetype windowStart = floating(weekStart);
    const icaltimetype windowEnd = floating(weekEnd);

    qsizetype projectCount = 0;
    qsizetype baselineCount = 0;
    const auto project = [&] {
        // Reset on each call, as compare calls this once to warm up and then once per round; the
        // printed count is that of a single pass.
        projectCount = 0;
        for (const Series &s : series)
            projectCount += RecurrenceExpander::occurrences(
                s.rule, s.start, weekStart, weekEnd, s.exclusions)
                                .size();
    };
    const auto baseline = [&] {
        baselineCount = 0;
        for (const Series &s : series) {
            icalrecur_iterator *iterator = icalrecur_iterator_new(s.parsed, floating(s.start));
            if (s.parsed.count == 0)
                icalrecur_iterator_set_start(iterator, windowStart);
            for (;;) {
                const icaltimetype next = icalrecur_iterator_next(iterator);
                // A null time means the rule has run out. The window's end is excluded, as an
                // occurrence at that moment belongs to the next week.
                if (icaltime_is_null_time(next) || icaltime_compare(next, windowEnd) >= 0)
                    break;
                // Needed for the COUNT rules, whose walk passes through the occurrences before the
                // window.
                if (icaltime_compare(next, windowStart) >= 0)
                    ++baselineCount;
            }
            icalrecur_iterator_free(iterator);
        }
    };
    // The target asks the project to take at most 0.4 of libical's time.
    BenchRatio::compare("expansion_week", 0.4, project, baseline);
    std::printf("occurrences: project %lld (after exclusions), libical %lld\n",
        static_cast<long long>(projectCount), static_cast<long long>(baselineCount));
    return 0;
}
