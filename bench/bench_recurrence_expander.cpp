/*
 * Times RecurrenceExpander::occurrences under Qt Test in two settings: one daily series over a
 * year, and 500 weekly series over a single week. Both build their input outside the measured
 * block and check the number of occurrences afterwards, so a fast but wrong expansion fails.
 */
#include "core/util/recurrence_expander.h"

#include <QTest>

// Expansion runs for the visible range on every repaint of the timetable.
class BenchRecurrenceExpander : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dailySeriesOverOneYear();
    void weeklySeriesOverOneVisibleWeek();
};

void BenchRecurrenceExpander::dailySeriesOverOneYear()
{
    const QDateTime seriesStart(QDate(2023, 3, 1), QTime(9, 0));
    const QDateTime windowStart(QDate(2025, 1, 1), QTime(0, 0));
    const QDateTime windowEnd = windowStart.addYears(1);
    const QList<QDateTime> exclusions { QDateTime(QDate(2025, 5, 1), QTime(9, 0)) };
    qsizetype count = 0;
    QBENCHMARK
    {
        count = RecurrenceExpander::occurrences(QStringLiteral("FREQ=DAILY;INTERVAL=1"),
            seriesStart, windowStart, windowEnd, exclusions)
                    .size();
    }
    // The window covers the 365 days of 2025, and the one exclusion matches the 9:00 occurrence of
    // 1 May, which leaves 364.
    QCOMPARE(count, 364);
}

void BenchRecurrenceExpander::weeklySeriesOverOneVisibleWeek()
{
    static const char *const rules[] = {
        "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE",
        "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH,SA",
        "FREQ=WEEKLY;INTERVAL=1;BYDAY=FR;UNTIL=20261231T155959Z",
        "FREQ=WEEKLY;INTERVAL=1;BYDAY=SU;COUNT=200",
    };
    struct Series {
        QString rule;
        QDateTime start;
    };
    QList<Series> series;
    for (int i = 0; i < 500; ++i) {
        // Series started at different times over the past years, at different hours.
        const QDateTime start(QDate(2022, 1, 3).addDays(i * 3), QTime(8 + i % 12, (i % 4) * 15));
        // Starts are three days apart, so from i = 418 on a series begins on 10 June 2025 or
        // later, after the week, and adds nothing.
        series.append({ QString::fromLatin1(rules[i % 4]), start });
    }
    const QDateTime weekStart(QDate(2025, 6, 2), QTime(0, 0));
    const QDateTime weekEnd = weekStart.addDays(7);
    qsizetype count = 0;
    QBENCHMARK
    {
        count = 0;
        for (const Series &s : series)
            count += RecurrenceExpander::occurrences(s.rule, s.start, weekStart, weekEnd).size();
    }
    // A lower bound, enough to show that the expansion found real work.
    QVERIFY(count > 500);
}

QTEST_GUILESS_MAIN(BenchRecurrenceExpander)
#include "bench_recurrence_expander.moc"
