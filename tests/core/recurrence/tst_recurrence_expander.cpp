/*
 * Checks how RecurrenceExpander turns a rule text, a series start and a window into occurrences,
 * and how it finds the last one. Test rows hold plain strings that become local QDateTimes only
 * inside the test, so where the zone matters the TimeZoneGuard has to exist before
 * recurrenceExpanderLocal is called. Lists of results are turned back into texts cut to the minute
 * and compared whole, which checks their order and number as well as their times.
 */
#include "test_registry.h"
#include "core/util/recurrence_expander.h"
#include "time_zone_guard.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Text without a zone suffix is read as local time, under whatever TZ is in force at the call.
// Empty text gives an invalid QDateTime, which the "no series start" row relies on.
QDateTime recurrenceExpanderLocal(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

// The text is first read as local time, then setTimeSpec relabels the same clock reading as UTC
// without converting it: "2024-01-01T02:00:00" becomes 02:00Z, which is 10:00 in Shanghai.
QDateTime utc(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    time.setTimeSpec(Qt::UTC);
    return time;
}

// Shows the clock reading each result carries, without its offset, so two instants in a repeated
// hour would look the same. The daylight-saving test uses utcTimes for that reason.
QStringList wallTimes(const QList<QDateTime> &times)
{
    QStringList texts;
    for (const QDateTime &time : times)
        texts << time.toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
    return texts;
}

QStringList utcTimes(const QList<QDateTime> &times)
{
    QStringList texts;
    for (const QDateTime &time : times)
        texts << time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mmZ"));
    return texts;
}

QStringList split(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestRecurrenceExpander : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesReference_data();
    void matchesReference();
    void handChecked_data();
    void handChecked();
    void daylightSavingChanges_data();
    void daylightSavingChanges();
    void windowAndExclusions();
    void invalidInputGivesNothing_data();
    void invalidInputGivesNothing();
    void lastOccurrence_data();
    void lastOccurrence();
};

// Occurrence lists computed by python-dateutil (make_expansion_fixture.py).
void TestRecurrenceExpander::matchesReference_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("windowStart");
    QTest::addColumn<QString>("windowEnd");
    QTest::addColumn<QStringList>("expected");

    QFile file(QStringLiteral(RECURRENCE_FIXTURE));
    // A failed QVERIFY here leaves the data function before it adds a row, and the test is
    // reported as failed.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject fixture = QJsonDocument::fromJson(file.readAll()).object();
    const QString zone = fixture.value(QLatin1String("zone")).toString();
    const QJsonArray cases = fixture.value(QLatin1String("cases")).toArray();
    // Guards against a fixture that is damaged or cut short: unreadable JSON gives an empty array,
    // and the test would otherwise have next to nothing to compare.
    QVERIFY(cases.size() > 20);
    for (const QJsonValue &value : cases) {
        const QJsonObject c = value.toObject();
        QStringList expected;
        for (const QJsonValue &occurrence : c.value(QLatin1String("occurrences")).toArray())
            expected << occurrence.toString();
        const QString rule = c.value(QLatin1String("rule")).toString();
        const QString start = c.value(QLatin1String("start")).toString();
        // The row name carries the rule, the start and the window start, so that a failure can be
        // traced to its case in the fixture.
        QTest::addRow("%s from %s, window %s", qPrintable(rule), qPrintable(start),
            qPrintable(c.value(QLatin1String("windowStart")).toString()))
            << zone << rule << start << c.value(QLatin1String("windowStart")).toString()
            << c.value(QLatin1String("windowEnd")).toString() << expected;
    }
}

void TestRecurrenceExpander::matchesReference()
{
    QFETCH(QString, zone);
    QFETCH(QString, rule);
    QFETCH(QString, start);
    QFETCH(QString, windowStart);
    QFETCH(QString, windowEnd);
    QFETCH(QStringList, expected);
    // The zone comes from the fixture, and the guard must come before the conversions below
    // because they read TZ.
    TimeZoneGuard guard(zone.toUtf8().constData());

    const QList<QDateTime> result
        = RecurrenceExpander::occurrences(rule, recurrenceExpanderLocal(start), recurrenceExpanderLocal(windowStart), recurrenceExpanderLocal(windowEnd));
    QCOMPARE(wallTimes(result), expected);
}

void TestRecurrenceExpander::handChecked_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("windowStart");
    QTest::addColumn<QString>("windowEnd");
    QTest::addColumn<QStringList>("expected");

    // BYDAY=FR collects the Fridays of a month and BYSETPOS=-1 takes the last of them: from 1, 8,
    // 15, 22 and 29 March it keeps the 29th.
    QTest::newRow("last Friday of each month")
        << "FREQ=MONTHLY;INTERVAL=1;BYDAY=FR;BYSETPOS=-1"
        << "2024-01-26T10:00"
        << "2024-01-01T00:00"
        << "2024-05-01T00:00"
        << split("2024-01-26T10:00 2024-02-23T10:00 2024-03-29T10:00 2024-04-26T10:00");
    // Both weeks in the window begin on a Monday, 10 and 17 June, and -1 keeps their Fridays, the
    // 14th and the 21st. The window ends at midnight on Monday the 24th, so that week gives
    // nothing.
    QTest::newRow("last lesson day of each week, far from the start")
        << "FREQ=WEEKLY;BYDAY=MO,WE,FR;BYSETPOS=-1"
        << "2024-01-01T10:00"
        << "2024-06-10T00:00"
        << "2024-06-24T00:00" << split("2024-06-14T10:00 2024-06-21T10:00");
    // The start is Wednesday 3 January, so Monday the 1st is no candidate and Friday the 5th is
    // the first of its week. From the next week on, Monday comes first: the 8th and the 15th.
    QTest::newRow("the first week counts from the series start")
        << "FREQ=WEEKLY;BYDAY=MO,FR;BYSETPOS=1"
        << "2024-01-03T10:00"
        << "2024-01-01T00:00"
        << "2024-01-16T00:00" << split("2024-01-05T10:00 2024-01-08T10:00 2024-01-15T10:00");
    // Weeks run from Monday to Sunday. In the week of 8 January the last candidate is Sunday the
    // 14th, past the window's end. Monday the 8th must not take its place just because it is the
    // last one inside the window, so positions have to be counted over the full week.
    QTest::newRow("weekly BYSETPOS window ending mid-week")
        << "FREQ=WEEKLY;BYDAY=MO,SU;BYSETPOS=-1"
        << "2024-01-01T10:00"
        << "2024-01-01T00:00"
        << "2024-01-12T00:00" << split("2024-01-07T10:00");
    // python-dateutil differs on these: it places 1 January 2011 in week 53, and carries only
    // weeks 1 and the last across a year's turn.
    QTest::newRow("week 53 of 2009 reaches into 2010, 2010 has no week 53")
        << "FREQ=YEARLY;BYWEEKNO=53;BYDAY=SA"
        << "2010-01-01T10:00"
        << "2010-01-01T00:00"
        << "2012-01-01T00:00" << split("2010-01-02T10:00");
    // Both 1996 and 1997 have 52 weeks, so -52 means week 1. Week 1 of 1997 starts on 30 December
    // 1996, which puts its Tuesday on the 31st and gives 1996 two occurrences.
    QTest::newRow("week -52 of 1997 begins in 1996")
        << "FREQ=YEARLY;BYWEEKNO=-52;BYDAY=TU"
        << "1996-01-01T10:00"
        << "1996-01-01T00:00"
        << "1998-01-01T00:00" << split("1996-01-02T10:00 1996-12-31T10:00");
    // Day -1 is worked out for each month, 31 January and then 29 February in a leap year. 31
    // March lies after the window.
    QTest::newRow("last day of the month, daily rule")
        << "FREQ=DAILY;BYMONTHDAY=-1"
        << "2024-01-01T10:00"
        << "2024-01-15T00:00"
        << "2024-03-15T00:00" << split("2024-01-31T10:00 2024-02-29T10:00");
}

void TestRecurrenceExpander::handChecked()
{
    QFETCH(QString, rule);
    QFETCH(QString, start);
    QFETCH(QString, windowStart);
    QFETCH(QString, windowEnd);
    QFETCH(QStringList, expected);
    // Shanghai has kept one offset, UTC+8, over the years used here, so the rows test calendar
    // rules alone.
    TimeZoneGuard guard("Asia/Shanghai");

    QCOMPARE(wallTimes(RecurrenceExpander::occurrences(
                 rule, recurrenceExpanderLocal(start), recurrenceExpanderLocal(windowStart), recurrenceExpanderLocal(windowEnd))),
        expected);
}

void TestRecurrenceExpander::daylightSavingChanges_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("windowStart");
    QTest::addColumn<QString>("windowEnd");
    QTest::addColumn<QStringList>("expectedUtc");

    // New York skips 02:00-03:00 on 10 March 2024 and repeats 01:00-02:00 on 3 November.
    QTest::newRow("skipped hour: read with the offset before, later days keep their time")
        << "FREQ=DAILY;INTERVAL=1"
        << "2024-03-08T02:30"
        << "2024-03-08T00:00"
        << "2024-03-13T00:00"
        << split("2024-03-08T07:30Z 2024-03-09T07:30Z 2024-03-10T07:30Z 2024-03-11T06:30Z "
                 "2024-03-12T06:30Z");
    // On 3 November 01:30 comes twice, at 05:30Z and at 06:30Z; the earlier one is expected. A
    // week later 01:30 exists once, at -5 hours, which is 06:30Z.
    QTest::newRow("repeated hour: the first of the two")
        << "FREQ=WEEKLY;INTERVAL=1;BYDAY=SU"
        << "2024-10-27T01:30"
        << "2024-10-27T00:00"
        << "2024-11-11T00:00" << split("2024-10-27T05:30Z 2024-11-03T05:30Z 2024-11-10T06:30Z");
    // 10:00 is 15:00Z on Saturday at -5 hours and 14:00Z on Sunday at -4 hours; adding a fixed 24
    // hours would give 15:00Z for both.
    QTest::newRow("a lesson keeps its clock time across the change")
        << "FREQ=WEEKLY;INTERVAL=1;BYDAY=SA,SU"
        << "2024-03-02T10:00"
        << "2024-03-09T00:00"
        << "2024-03-11T00:00" << split("2024-03-09T15:00Z 2024-03-10T14:00Z");
    // Here the skipped hour is the first result after more than a year of earlier occurrences, so
    // reaching the window must not depend on stepping from a time that was itself moved.
    QTest::newRow("series in the window of a skipped hour from a far start")
        << "FREQ=DAILY;INTERVAL=1"
        << "2023-01-01T02:30"
        << "2024-03-10T00:00"
        << "2024-03-12T00:00" << split("2024-03-10T07:30Z 2024-03-11T06:30Z");
}

void TestRecurrenceExpander::daylightSavingChanges()
{
    QFETCH(QString, rule);
    QFETCH(QString, start);
    QFETCH(QString, windowStart);
    QFETCH(QString, windowEnd);
    QFETCH(QStringList, expectedUtc);
    TimeZoneGuard guard("America/New_York");

    const QList<QDateTime> result
        = RecurrenceExpander::occurrences(rule, recurrenceExpanderLocal(start), recurrenceExpanderLocal(windowStart), recurrenceExpanderLocal(windowEnd));
    // Compared in UTC because the local text 01:30 cannot tell the two passes of a repeated hour
    // apart. The loop below still requires the results themselves to be local times.
    QCOMPARE(utcTimes(result), expectedUtc);
    for (const QDateTime &time : result)
        QCOMPARE(time.timeSpec(), Qt::LocalTime);
}

void TestRecurrenceExpander::windowAndExclusions()
{
    TimeZoneGuard guard("Asia/Shanghai");
    const QString rule = QStringLiteral("FREQ=DAILY;INTERVAL=1");
    const QDateTime start = recurrenceExpanderLocal(QStringLiteral("2024-01-01T10:00"));

    // The window takes starts from its start up to, not including, its end.
    QCOMPARE(
        wallTimes(RecurrenceExpander::occurrences(rule, start,
            recurrenceExpanderLocal(QStringLiteral("2024-01-02T10:00")), recurrenceExpanderLocal(QStringLiteral("2024-01-04T10:00")))),
        split("2024-01-02T10:00 2024-01-03T10:00"));

    // Exclusions match to the minute, whatever their seconds or time zone kind.
    const QList<QDateTime> exclusions { recurrenceExpanderLocal(QStringLiteral("2024-01-02T10:00:45")),
        utc(QStringLiteral("2024-01-04T02:00:00")), recurrenceExpanderLocal(QStringLiteral("2024-01-05T10:01")) };
    // 10:00:45 counts as 10:00 and removes 2 January. 02:00 UTC is 10:00 in Shanghai and removes 4
    // January. 10:01 is a different minute, so 5 January stays.
    QCOMPARE(wallTimes(RecurrenceExpander::occurrences(rule, start,
                 recurrenceExpanderLocal(QStringLiteral("2024-01-01T00:00")),
                 recurrenceExpanderLocal(QStringLiteral("2024-01-06T00:00")), exclusions)),
        split("2024-01-01T10:00 2024-01-03T10:00 2024-01-05T10:00"));

    // A series start given in UTC repeats on the local clock and comes back local.
    const QList<QDateTime> fromUtc = RecurrenceExpander::occurrences(
        QStringLiteral("FREQ=WEEKLY;BYDAY=MO"), utc(QStringLiteral("2024-01-01T02:00:00")),
        recurrenceExpanderLocal(QStringLiteral("2024-01-01T00:00")), recurrenceExpanderLocal(QStringLiteral("2024-01-09T00:00")));
    // 02:00 UTC on Monday 1 January is 10:00 in Shanghai, so the series repeats on Mondays at
    // 10:00.
    QCOMPARE(wallTimes(fromUtc), split("2024-01-01T10:00 2024-01-08T10:00"));
    QCOMPARE(fromUtc.first().timeSpec(), Qt::LocalTime);
}

void TestRecurrenceExpander::invalidInputGivesNothing_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("windowEnd");

    const QString start = QStringLiteral("2024-01-01T10:00");
    const QString end = QStringLiteral("2024-02-01T00:00");
    QTest::newRow("empty rule") << "" << start << end;
    QTest::newRow("not a rule") << "every day" << start << end;
    // An empty value rejects the whole rule; it is not taken as a missing BYDAY, which would fall
    // back on the start's weekday.
    QTest::newRow("key without value") << "FREQ=WEEKLY;BYDAY=;INTERVAL=1" << start << end;
    QTest::newRow("unknown key") << "FREQ=DAILY;COLOUR=RED" << start << end;
    QTest::newRow("interval 0") << "FREQ=DAILY;INTERVAL=0" << start << end;
    QTest::newRow("hourly") << "FREQ=HOURLY" << start << end;
    // The parts are in range one by one, but neither February nor April has a 31st, so no date
    // ever matches.
    QTest::newRow("a date no month has") << "FREQ=YEARLY;BYMONTH=2,4;BYMONTHDAY=31" << start << end;
    // The empty start text becomes an invalid QDateTime.
    QTest::newRow("no series start") << "FREQ=DAILY"
                                     << "" << end;
    // The test's window starts at this same instant, and as the end is exclusive the window holds
    // nothing.
    QTest::newRow("window ends at its start") << "FREQ=DAILY" << start << "2024-01-01T00:00";
    QTest::newRow("series after the window") << "FREQ=DAILY"
                                             << "2024-03-01T10:00" << end;
}

void TestRecurrenceExpander::invalidInputGivesNothing()
{
    QFETCH(QString, rule);
    QFETCH(QString, start);
    QFETCH(QString, windowEnd);
    // The window start is fixed at midnight on 1 January 2024; only the end varies by row.
    QVERIFY(RecurrenceExpander::occurrences(
        rule, recurrenceExpanderLocal(start), recurrenceExpanderLocal(QStringLiteral("2024-01-01T00:00")), recurrenceExpanderLocal(windowEnd))
                .isEmpty());
}

void TestRecurrenceExpander::lastOccurrence_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("expected");

    // The start itself counts as the first of the ten, so the last is 10 January, not the 11th.
    QTest::newRow("count") << "FREQ=DAILY;INTERVAL=1;COUNT=10"
                           << "2024-01-01T10:00"
                           << "2024-01-10T10:00";
    // 15:59:59Z is 23:59:59 on Sunday 30 June in Shanghai. The last Monday or Wednesday up to then
    // is Wednesday the 26th.
    QTest::newRow("until the end of a day")
        << "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE;UNTIL=20240630T155959Z"
        << "2024-06-01T18:00"
        << "2024-06-26T18:00";
    // COUNT applies to what BYSETPOS leaves, one Friday a week: 5, 12 and 19 January. Counting the
    // raw weekdays would end in the first week.
    QTest::newRow("count with weekly BYSETPOS") << "FREQ=WEEKLY;BYDAY=MO,WE,FR;BYSETPOS=-1;COUNT=3"
                                                << "2024-01-01T10:00"
                                                << "2024-01-19T10:00";
    QTest::newRow("until before the start") << "FREQ=DAILY;UNTIL=20231231T000000Z"
                                            << "2024-01-01T10:00"
                                            << "";
    // The last week of 2028 runs from 25 to 31 December, so its Friday is the 29th, before the
    // limit at the end of 31 December in Shanghai.
    QTest::newRow("week numbers from the year's end, until")
        << "FREQ=YEARLY;BYWEEKNO=-1;BYDAY=FR;UNTIL=20281231T155959Z"
        << "2024-12-27T10:00"
        << "2028-12-29T10:00";
    // The five Mondays are 28 December 2026, 4 January 2027, 27 December 2027, 3 January 2028 and
    // 25 December 2028. The start is in week 53 of 2026, which is that year's week -1.
    QTest::newRow("week numbers, count") << "FREQ=YEARLY;BYWEEKNO=1,-1;BYDAY=MO;COUNT=5"
                                         << "2026-12-28T09:00"
                                         << "2028-12-25T09:00";
    // Week 53 lies around the turn of the year and never in June, so COUNT is never reached and
    // the search has to give up by itself.
    QTest::newRow("week 53 in June never comes") << "FREQ=YEARLY;BYWEEKNO=53;BYMONTH=6;COUNT=2"
                                                 << "2026-01-01T09:00"
                                                 << "";
    // With neither COUNT nor UNTIL there is no last occurrence to return.
    QTest::newRow("endless") << "FREQ=WEEKLY;BYDAY=MO"
                             << "2024-01-01T10:00"
                             << "";
    QTest::newRow("invalid") << "FREQ=WEEKLY;BYDAY="
                             << "2024-01-01T10:00"
                             << "";
}

void TestRecurrenceExpander::lastOccurrence()
{
    QFETCH(QString, rule);
    QFETCH(QString, start);
    QFETCH(QString, expected);
    TimeZoneGuard guard("Asia/Shanghai");

    const std::optional<QDateTime> last = RecurrenceExpander::lastOccurrence(rule, recurrenceExpanderLocal(start));
    // No result is turned into an empty string, which is how the rows write "no last occurrence".
    QCOMPARE(last ? last->toString(QStringLiteral("yyyy-MM-ddTHH:mm")) : QString(), expected);
}

KESTROVA_TEST_GUILESS_MAIN(TestRecurrenceExpander)
#include "tst_recurrence_expander.moc"
