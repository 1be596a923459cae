/*
 * Checks the conversion between RecurrenceProperties and rule text in both directions. Small
 * builders make properties that all hang on kStart; toRule writes them as a rule and fromRule
 * reads the rule back, with kStart supplying what the text leaves out. The round trip needs both
 * directions to agree, while the other two tests cover texts that toRule does not write and
 * properties that must give no rule. Where UNTIL is involved, the TimeZoneGuard decides which
 * local day it means.
 */
#include "test_registry.h"
#include "core/util/recurrence_properties.h"
#include "time_zone_guard.h"

#include <QTest>
#include <algorithm>

namespace {

// The 31st tells the start's own day apart from an ordinary default, and the expected texts show
// it as "day 31.1" when a rule names no day.
const QDateTime kStart(QDate(2024, 1, 31), QTime(10, 0)); // a Wednesday

// Day and month repeat those of kStart because fromRule takes them from the start when the rule
// has none; with other values the equality check in roundTrip would fail even for a daily rule.
RecurrenceProperties recurrencePropertiesProps(RecurrenceType type, int interval = 1)
{
    RecurrenceProperties p;
    p.recurrenceType = type;
    p.interval = interval;
    p.startDate = kStart;
    p.dayOfMonth = 31;
    p.month = 1;
    return p;
}

RecurrenceProperties weekly(QList<CalendarWeekDay> days, int interval = 1)
{
    RecurrenceProperties p = recurrencePropertiesProps(RecurrenceType::weekly, interval);
    p.weekDays = std::move(days);
    return p;
}

// The day of the month stays at 31, but the rule is written with BYDAY and BYSETPOS instead: week
// 2 and weekday 2 give BYDAY=TU;BYSETPOS=2. A week of -1 means the last one.
RecurrenceProperties monthlyByWeekday(int week, int dayOfWeek, int interval = 1)
{
    RecurrenceProperties p = recurrencePropertiesProps(RecurrenceType::monthly, interval);
    p.week = week;
    p.dayOfWeek = dayOfWeek;
    return p;
}

// Takes its argument by value, as endingOn and endingAfter do, so the builders can be nested
// without changing a shared object.
RecurrenceProperties withDay(RecurrenceProperties p, int month, int day)
{
    p.month = month;
    p.dayOfMonth = day;
    return p;
}

RecurrenceProperties endingOn(RecurrenceProperties p, QDate date)
{
    p.recurrenceRange = RecurrenceRange::endDate;
    p.endDate = date;
    return p;
}

RecurrenceProperties endingAfter(RecurrenceProperties p, int count)
{
    p.recurrenceRange = RecurrenceRange::count;
    p.recurrenceCount = count;
    return p;
}

// A short description of what a parse produced, to compare in tables.
QString recurrencePropertiesDescribe(const std::optional<RecurrenceProperties> &p)
{
    if (!p)
        return QStringLiteral("none");
    // Indexed by the numeric value of RecurrenceType, so the order here must match the
    // enumerators.
    static const char *const types[] = { "daily", "weekly", "monthly", "yearly" };
    // Days keep the order of the list, so two equal sets in a different order give different
    // texts.
    QStringList days;
    for (CalendarWeekDay day : p->weekDays)
        days << weekdayCode(dayOfWeekOf(day));
    QString text = QStringLiteral("%1/%2")
                       .arg(QLatin1String(types[int(p->recurrenceType)]))
                       .arg(p->interval);
    if (!days.isEmpty())
        text += QStringLiteral(" days ") + days.join(QLatin1Char(','));
    // A week of 0 stands for "no n-th weekday"; negative weeks count from the end and are printed
    // too.
    if (p->week != 0)
        text += QStringLiteral(" week %1 of %2").arg(p->week).arg(weekdayCode(p->dayOfWeek));
    // Printed for each type, even a daily one, so that the fallback on the start's day and month
    // is checked as well.
    text += QStringLiteral(" day %1.%2").arg(p->dayOfMonth).arg(p->month);
    if (p->recurrenceRange == RecurrenceRange::endDate)
        text += QStringLiteral(" until ") + p->endDate.toString(Qt::ISODate);
    if (p->recurrenceRange == RecurrenceRange::count)
        text += QStringLiteral(" count %1").arg(p->recurrenceCount);
    return text;
}

} // namespace

class TestRecurrenceProperties : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void readsRuleTexts_data();
    void readsRuleTexts();
    void noRuleFromIncompleteProperties_data();
    void noRuleFromIncompleteProperties();
};

void TestRecurrenceProperties::roundTrip_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<RecurrenceProperties>("properties");
    QTest::addColumn<QString>("rule");

    using D = CalendarWeekDay;
    const QByteArray shanghai("Asia/Shanghai");
    QTest::newRow("daily") << shanghai << recurrencePropertiesProps(RecurrenceType::daily) << "FREQ=DAILY;INTERVAL=1";
    QTest::newRow("every 3 days, 10 times")
        << shanghai << endingAfter(recurrencePropertiesProps(RecurrenceType::daily, 3), 10)
        << "FREQ=DAILY;INTERVAL=3;COUNT=10";
    // The list is given as Wednesday, Sunday, Monday and must come out as SU,MO,WE.
    QTest::newRow("weekly days in choice order are written Sunday first")
        << shanghai << weekly({ D::wednesday, D::sunday, D::monday }, 2)
        << "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,MO,WE";
    QTest::newRow("monthly on the 15th")
        << shanghai << withDay(recurrencePropertiesProps(RecurrenceType::monthly), 1, 15)
        << "FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=15";
    QTest::newRow("monthly on the last day")
        << shanghai << withDay(recurrencePropertiesProps(RecurrenceType::monthly), 1, -1)
        << "FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=-1";
    QTest::newRow("monthly on the last Friday")
        << shanghai << monthlyByWeekday(-1, 5) << "FREQ=MONTHLY;INTERVAL=1;BYDAY=FR;BYSETPOS=-1";
    // The limit is the last second of 30 June on the local clock: 23:59:59 in Shanghai is
    // 15:59:59Z.
    QTest::newRow("every 2 months on the 2nd Tuesday until a date")
        << shanghai << endingOn(monthlyByWeekday(2, 2, 2), QDate(2024, 6, 30))
        << "FREQ=MONTHLY;INTERVAL=2;BYDAY=TU;BYSETPOS=2;UNTIL=20240630T155959Z";
    QTest::newRow("yearly on 29 February, 5 times")
        << shanghai << endingAfter(withDay(recurrencePropertiesProps(RecurrenceType::yearly), 2, 29), 5)
        << "FREQ=YEARLY;INTERVAL=1;BYMONTH=2;BYMONTHDAY=29;COUNT=5";
    // The end date is the last local day of the series wherever the tutor is.
    QTest::newRow("until a date, west of UTC")
        << QByteArray("America/New_York") << endingOn(weekly({ D::monday }), QDate(2024, 1, 31))
        << "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO;UNTIL=20240201T045959Z";
}

void TestRecurrenceProperties::roundTrip()
{
    QFETCH(QByteArray, zone);
    QFETCH(RecurrenceProperties, properties);
    QFETCH(QString, rule);
    TimeZoneGuard guard(zone.constData());

    // The end only has to lie after the start for a rule to be written; the length of the lesson
    // does not appear in it.
    QCOMPARE(properties.toRule(kStart, kStart.addSecs(3600)), rule);

    std::optional<RecurrenceProperties> parsed = RecurrenceProperties::fromRule(rule, kStart);
    // Has to come before the optional is dereferenced below.
    QVERIFY(parsed);
    // The rule text puts Sunday first, whatever order the row used. Without sorting, the two
    // descriptions would list the same days in different orders.
    std::sort(properties.weekDays.begin(), properties.weekDays.end());
    // Compared as text first, since a mismatch then prints both sides; the equality check after it
    // covers the properties through their own operator.
    QCOMPARE(recurrencePropertiesDescribe(parsed), recurrencePropertiesDescribe(properties));
    QVERIFY(*parsed == properties);
}

void TestRecurrenceProperties::readsRuleTexts_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("expected");

    const QByteArray shanghai("Asia/Shanghai");
    // A position inside BYDAY means the same as BYSETPOS does for a single weekday: 2MO is week 2
    // of Monday.
    QTest::newRow("n-th weekday with its position") << shanghai << "FREQ=MONTHLY;BYDAY=2MO"
                                                    << "monthly/1 week 2 of MO day 31.1";
    QTest::newRow("last weekday with its position") << shanghai << "FREQ=MONTHLY;BYDAY=-1FR"
                                                    << "monthly/1 week -1 of FR day 31.1";
    QTest::newRow("weekday without a position is the first") << shanghai << "FREQ=MONTHLY;BYDAY=FR"
                                                             << "monthly/1 week 1 of FR day 31.1";
    // The 2 in 2MO is dropped and the day is kept, so the rule repeats on each Monday and
    // Wednesday.
    QTest::newRow("positions mean nothing in a weekly rule")
        << shanghai << "FREQ=WEEKLY;BYDAY=2MO,WE"
        << "weekly/1 days MO,WE day 31.1";
    // 31 January 2024 is a Wednesday, so WE is filled in from the start.
    QTest::newRow("weekly without days repeats on the start's weekday")
        << shanghai << "FREQ=WEEKLY;INTERVAL=3"
        << "weekly/3 days WE day 31.1";
    QTest::newRow("monthly without a day repeats on the start's day") << shanghai << "FREQ=MONTHLY"
                                                                      << "monthly/1 day 31.1";
    // 16:00Z is midnight in Shanghai, which already belongs to 1 February.
    QTest::newRow("UNTIL is read as a local date, east")
        << shanghai << "FREQ=DAILY;UNTIL=20240131T160000Z"
        << "daily/1 day 31.1 until 2024-02-01";
    // The same instant is 11:00 on 31 January in New York, so only the zone changes the date.
    QTest::newRow("UNTIL is read as a local date, west")
        << QByteArray("America/New_York") << "FREQ=DAILY;UNTIL=20240131T160000Z"
        << "daily/1 day 31.1 until 2024-01-31";
    // A date without a time is taken as it stands and is not moved by the zone.
    QTest::newRow("UNTIL as a bare date") << shanghai << "FREQ=DAILY;UNTIL=20240205"
                                          << "daily/1 day 31.1 until 2024-02-05";
    QTest::newRow("empty") << shanghai << ""
                           << "none";
    // One empty value makes the parse fail as a whole; INTERVAL=1 after it does not rescue the
    // rule.
    QTest::newRow("key without value") << shanghai << "FREQ=WEEKLY;BYDAY=;INTERVAL=1"
                                       << "none";
    // Only the four frequencies in RecurrenceType can be held, so another one gives no properties
    // at all.
    QTest::newRow("frequency outside lessons") << shanghai << "FREQ=MINUTELY"
                                               << "none";
    QTest::newRow("interval 0") << shanghai << "FREQ=DAILY;INTERVAL=0"
                                << "none";
}

void TestRecurrenceProperties::readsRuleTexts()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, rule);
    QFETCH(QString, expected);
    TimeZoneGuard guard(zone.constData());

    QCOMPARE(recurrencePropertiesDescribe(RecurrenceProperties::fromRule(rule, kStart)), expected);
}

void TestRecurrenceProperties::noRuleFromIncompleteProperties_data()
{
    QTest::addColumn<RecurrenceProperties>("properties");
    QTest::addColumn<QDateTime>("end");

    // A good end for the rows that test a property, so that an empty rule can only come from that
    // property.
    const QDateTime end = kStart.addSecs(3600);
    QTest::newRow("weekly without days") << weekly({}) << end;
    // Weekday 0 names no day, so week 2 has nothing to apply to.
    QTest::newRow("n-th week without a weekday") << monthlyByWeekday(2, 0) << end;
    // -1 is accepted as the last day of the month, as roundTrip shows; 32 is not.
    QTest::newRow("day of month out of range")
        << withDay(recurrencePropertiesProps(RecurrenceType::monthly), 1, 32) << end;
    QTest::newRow("month out of range") << withDay(recurrencePropertiesProps(RecurrenceType::yearly), 13, 1) << end;
    QTest::newRow("interval 0") << recurrencePropertiesProps(RecurrenceType::daily, 0) << end;
    // The braces make a null QDate: an end date is asked for but none is given, and the rule must
    // not turn endless instead.
    QTest::newRow("until without a date") << endingOn(recurrencePropertiesProps(RecurrenceType::daily), {}) << end;
    QTest::newRow("count 0") << endingAfter(recurrencePropertiesProps(RecurrenceType::daily), 0) << end;
    // An end equal to the start is refused, so the end must be strictly later.
    QTest::newRow("lesson ends at its start") << recurrencePropertiesProps(RecurrenceType::daily) << kStart;
}

void TestRecurrenceProperties::noRuleFromIncompleteProperties()
{
    QFETCH(RecurrenceProperties, properties);
    QFETCH(QDateTime, end);
    // The result is an empty string and not a shortened rule, so callers can test for it.
    QCOMPARE(properties.toRule(kStart, end), QString());
}

KESTROVA_TEST_GUILESS_MAIN(TestRecurrenceProperties)
#include "tst_recurrence_properties.moc"
