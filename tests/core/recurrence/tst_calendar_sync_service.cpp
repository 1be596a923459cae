/*
 * Checks two things: that the calendar calls do no more than log while sync is switched off, and
 * that repeat rules in text form become device rules. For the second, a table row's rule is parsed
 * together with a lesson, whose series end fills in a missing UNTIL, and the result is flattened
 * into one line of text to compare. End dates and weekday names are also checked on their own. The
 * log test swaps the process-wide message handler and gathers output in a shared list, which it
 * has to clear first.
 */
#include "test_registry.h"
#include "core/service/calendar_sync_service.h"
#include "test_env.h"
#include "time_zone_guard.h"

#include <QTest>

using Sync = CalendarSyncService;
using Rule = Sync::DeviceRecurrenceRule;

namespace {

// Global because a Qt message handler is a plain function and cannot capture a local list.
QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

QString calendarSyncServiceDescribe(const std::optional<Rule> &rule)
{
    if (!rule)
        return QStringLiteral("none");
    // Indexed by the enum's value, so the names must stay in its order.
    static const char *const frequencies[] = { "daily", "weekly", "monthly", "yearly" };
    QStringList parts { QLatin1String(frequencies[int(rule->frequency)]) };
    parts << QStringLiteral("interval %1")
                 .arg(rule->interval ? QString::number(*rule->interval) : QStringLiteral("-"));
    if (rule->count)
        parts << QStringLiteral("count %1").arg(*rule->count);
    if (rule->endDate)
        parts << QStringLiteral("until ") + rule->endDate->toString(Qt::ISODate);
    // The parts come in this function's order, not the rule's: BYDAY before UNTIL still prints the
    // end first.
    for (Qt::DayOfWeek day : rule->daysOfWeek)
        parts << QStringLiteral("day %1").arg(int(day));
    if (rule->dayOfMonth)
        parts << QStringLiteral("monthday %1").arg(*rule->dayOfMonth);
    if (rule->month)
        parts << QStringLiteral("month %1").arg(*rule->month);
    return parts.join(QLatin1String(", "));
}

} // namespace

class TestCalendarSyncService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void switchedOffItOnlyLogsTheSync();
    void parseRRule_data();
    void parseRRule();
    void parseUntilDate_data();
    void parseUntilDate();
    void parseDayOfWeek();
};

void TestCalendarSyncService::switchedOffItOnlyLogsTheSync()
{
    Sync::Lesson lesson { QStringLiteral("1024"), QStringLiteral("王小明"), {},
        QDateTime(QDate(2024, 6, 3), QTime(10, 0)), QDateTime(QDate(2024, 6, 3), QTime(11, 0)),
        QStringLiteral("FREQ=WEEKLY;BYDAY=MO"), std::nullopt };
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    TestEnv::await(Sync::instance().syncLesson(lesson));
    TestEnv::await(Sync::instance().updateCalendarEvent(lesson));
    TestEnv::await(Sync::instance().deleteCalendarEvent(lesson.id));
    // The handler is put back before the comparison, as a failing QCOMPARE returns at once and
    // would leave it installed.
    qInstallMessageHandler(previous);

    // One line, and the title (often a student's name) stays out of it.
    QCOMPARE(g_messages,
        QStringList { QStringLiteral(
            "CalendarSync syncLesson: isEnabled=false, lessonId=1024, title=<hidden>") });
}

void TestCalendarSyncService::parseRRule_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("expected");

    QTest::newRow("weekly until the end of a day, the Z dropped")
        << "FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20240630T155959Z"
        << "weekly, interval 1, until 2024-06-30T15:59:59, day 1, day 3";
    QTest::newRow("a part without = is ignored")
        << "FREQ=DAILY;NOISE;INTERVAL=2;COUNT=10"
        << "daily, interval 2, count 10, until 2024-12-31T00:00:00";
    QTest::newRow("an interval that is no number gives none")
        << "FREQ=DAILY;INTERVAL=two"
        << "daily, interval -, until 2024-12-31T00:00:00";
    QTest::newRow("no UNTIL: the lesson's series end")
        << "FREQ=MONTHLY;BYMONTHDAY=-1"
        << "monthly, interval 1, until 2024-12-31T00:00:00, monthday -1";
    QTest::newRow("unreadable UNTIL: the lesson's series end")
        << "FREQ=DAILY;UNTIL=soon"
        << "daily, interval 1, until 2024-12-31T00:00:00";
    // 2MO is dropped as a whole, not reduced to every Monday, so only Friday, day 5, is left.
    QTest::newRow("positions and BYSETPOS are not carried over")
        << "FREQ=MONTHLY;BYDAY=2MO,FR;BYSETPOS=-1;UNTIL=20240101"
        << "monthly, interval 1, until 2024-01-01T00:00:00, day 5";
    // The rule's own end wins over the lesson's, even when it is later: 2030 against 2024.
    QTest::newRow("month in range")
        << "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29;UNTIL=20300101"
        << "yearly, interval 1, until 2030-01-01T00:00:00, monthday 29, month 2";
    QTest::newRow("month out of range") << "FREQ=YEARLY;BYMONTH=13;UNTIL=20300101"
                                        << "yearly, interval 1, until 2030-01-01T00:00:00";
    QTest::newRow("other frequency") << "FREQ=HOURLY;INTERVAL=1"
                                     << "none";
    QTest::newRow("no frequency") << "INTERVAL=1;COUNT=3"
                                  << "none";
}

void TestCalendarSyncService::parseRRule()
{
    QFETCH(QString, rule);
    QFETCH(QString, expected);
    // Set before the lesson's end is built. New York is four hours behind UTC in June, so a Z that
    // was honoured would turn 15:59:59 into 11:59:59 and the first row would fail.
    TimeZoneGuard guard("America/New_York");
    Sync::Lesson lesson;
    lesson.recurrenceEndData = QDateTime(QDate(2024, 12, 31), QTime(0, 0));
    QCOMPARE(calendarSyncServiceDescribe(Sync::parseRRule(rule, lesson)), expected);
}

void TestCalendarSyncService::parseUntilDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    QTest::newRow("date and time, Z dropped")
        << "20240630T155959Z" << QDateTime(QDate(2024, 6, 30), QTime(15, 59, 59));
    QTest::newRow("date only") << "20240630" << QDateTime(QDate(2024, 6, 30), QTime(0, 0));
    // A broken time fails the whole text; it does not fall back to the date at midnight.
    QTest::newRow("time cut short") << "20240630T1559" << QDateTime();
    QTest::newRow("no date") << "2024" << QDateTime();
    QTest::newRow("month 13") << "20241301" << QDateTime();
    QTest::newRow("not a number") << "2024O630" << QDateTime();
}

void TestCalendarSyncService::parseUntilDate()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<QDateTime> parsed = Sync::parseUntilDate(text);
    QCOMPARE(parsed.value_or(QDateTime()), expected);
    // QDateTime compares instants, not how they are specified, so local time has to be checked
    // apart.
    if (parsed)
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
}

void TestCalendarSyncService::parseDayOfWeek()
{
    // Spaces around the name are ignored, but a position before it or lower case is not accepted.
    QCOMPARE(Sync::parseDayOfWeek(QStringLiteral(" MO ")), std::optional(Qt::Monday));
    QCOMPARE(Sync::parseDayOfWeek(QStringLiteral("SU")), std::optional(Qt::Sunday));
    QCOMPARE(Sync::parseDayOfWeek(QStringLiteral("2MO")), std::nullopt);
    QCOMPARE(Sync::parseDayOfWeek(QStringLiteral("mo")), std::nullopt);
}

KESTROVA_TEST_GUILESS_MAIN(TestCalendarSyncService)
#include "tst_calendar_sync_service.moc"
