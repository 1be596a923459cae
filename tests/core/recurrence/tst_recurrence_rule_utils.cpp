/*
 * Checks the summaries that RecurrenceRuleUtils builds for people to read, from a rule text or
 * from RecurrenceProperties, and its test of whether a rule text is valid. Two pieces of
 * process-wide state shape these texts: the current localization, set by useTexts and cleared in
 * cleanup, and the time zone, which decides the day shown for UNTIL. Tests on rule text set the
 * zone first, then tell ICU, then choose the language, and only then ask for the summary.
 */
#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "core/util/recurrence_rule_utils.h"
#include "time_zone_guard.h"

#include <QTest>
#include <unicode/timezone.h>

namespace {

// ICU settles on the host's zone once per process; a test that changes zones tells it.
void icuFollowsZone()
{
    // adoptDefault takes ownership of the detected zone, so it must not be deleted here. The call
    // has to follow the change of TZ, or ICU would detect the former zone.
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
}

// Replaces the localization for the whole process, and it stays until the next call or cleanup.
void useTexts(const QString &language)
{
    updateGlobalL(lookupAppLocalizations(QLocale(language)));
}

// Fields not set here keep the defaults of RecurrenceProperties; the rows add what they need, and
// those that leave the range alone are expected to read as endless.
RecurrenceProperties recurrenceRuleUtilsProps(RecurrenceType type, int interval = 1)
{
    RecurrenceProperties p;
    p.recurrenceType = type;
    p.interval = interval;
    return p;
}

} // namespace

class TestRecurrenceRuleUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after each test function and each data row, so a language does not leak
    // into the next one.
    void cleanup() { updateGlobalL(nullptr); }
    void recurrenceRuleIsOk_data();
    void recurrenceRuleIsOk();
    void summaryOfRuleText_data();
    void summaryOfRuleText();
    void summaryOfProperties_data();
    void summaryOfProperties();
};

void TestRecurrenceRuleUtils::recurrenceRuleIsOk_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty") << "" << false;
    // The same malformed text that the parser tests refuse: an empty BYDAY spoils the rule even
    // though its other parts are good.
    QTest::newRow("key without value") << "FREQ=WEEKLY;BYDAY=;INTERVAL=1" << false;
    QTest::newRow("daily") << "FREQ=DAILY;INTERVAL=1" << true;
}

void TestRecurrenceRuleUtils::recurrenceRuleIsOk()
{
    QFETCH(QString, rule);
    QFETCH(bool, ok);
    QCOMPARE(RecurrenceRuleUtils::recurrenceRuleIsOk(rule), ok);
}

void TestRecurrenceRuleUtils::summaryOfRuleText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("summary");

    const QString zh = QStringLiteral("zh_CN");
    const QString en = QStringLiteral("en");
    const QByteArray east("Asia/Shanghai");
    const QByteArray west("America/New_York");
    // The rule has no INTERVAL, and the summary counts it as 1.
    QTest::newRow("weekly, zh") << zh << east << "FREQ=WEEKLY;BYDAY=MO,WE"
                                << "每 1 周 的 周一、周三 重复";
    QTest::newRow("weekly, en") << en << east << "FREQ=WEEKLY;BYDAY=MO,WE"
                                << "Every 1 week on Mon, Wed";
    // The days follow the text, SU before MO here; nothing sorts them on this path.
    QTest::newRow("weekly days keep the text's order") << en << east << "FREQ=WEEKLY;BYDAY=SU,MO"
                                                       << "Every 1 week on Sun, Mon";
    // The number is put into a fixed pattern, so the unit stays "week" for 2 as well.
    QTest::newRow("interval 2") << en << east << "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO"
                                << "Every 2 week on Mon";
    QTest::newRow("interval 1") << en << east << "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO"
                                << "Every 1 week on Mon";
    // -1 has its own wording, "the last day"; positive days use the numbered form in the next row.
    QTest::newRow("last day of the month") << zh << east << "FREQ=MONTHLY;BYMONTHDAY=-1"
                                           << "每 1 月 的 最后一天 重复";
    QTest::newRow("day of the month, every 3 months")
        << zh << east << "FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=15"
        << "每 3 月 的 第 15 天 重复";
    QTest::newRow("last Friday") << zh << east << "FREQ=MONTHLY;BYDAY=FR;BYSETPOS=-1"
                                 << "每 1 月 的 最后一周的周五 重复";
    // Without a position the weekday is shown as that of week 1, the same reading fromRule has for
    // BYDAY=FR.
    QTest::newRow("Friday without BYSETPOS is in week 1") << en << east << "FREQ=MONTHLY;BYDAY=FR"
                                                          << "Every 1 month on Week 1 Fri";
    QTest::newRow("29 February, zh") << zh << east << "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29"
                                     << "每 1 年 的 2月29日 重复";
    QTest::newRow("29 February, en") << en << east << "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29"
                                     << "Every 1 year on Feb 29";
    // BYMONTH alone names no date, so only the opening word of the sentence is left.
    QTest::newRow("yearly without a day") << en << east << "FREQ=YEARLY;BYMONTH=2"
                                          << "Every";
    // 16:00Z on 31 January is midnight in Shanghai, so the date shown is 1 February.
    QTest::newRow("until, east of UTC") << zh << east << "FREQ=DAILY;UNTIL=20240131T160000Z"
                                        << "每 1 天 重复 截止于 2024年2月1日";
    // The local day of the UNTIL instant, not the UTC day plus one.
    QTest::newRow("until, west of UTC") << en << west << "FREQ=DAILY;UNTIL=20240131T160000Z"
                                        << "Every 1 day Ends on Jan 31, 2024";
    // 04:59:59Z on 1 February is 23:59:59 on 31 January in New York. This is the form toRule
    // writes for an end date, and it must show the day that was chosen.
    QTest::newRow("until the end of a local day")
        << en << west << "FREQ=DAILY;UNTIL=20240201T045959Z"
        << "Every 1 day Ends on Jan 31, 2024";
    QTest::newRow("count") << zh << east << "FREQ=DAILY;COUNT=10"
                           << "每 1 天 重复 10 次后结束";
    // Traditional Chinese has texts of its own, with 週 and 複 where the zh_CN rows have 周 and 复.
    QTest::newRow("count, zh_Hant") << QStringLiteral("zh_Hant") << east
                                    << "FREQ=WEEKLY;BYDAY=TU;COUNT=16" << "每 1 週 的 週二 重複 16 次後結束";
    // The two halves are built separately: with no frequency the first is just "Every", yet the
    // ending is still shown.
    QTest::newRow("no FREQ, count") << en << east << "COUNT=5"
                                    << "Every Ends after 5 repeats";
    // HOURLY has no wording, and its interval of 2 is left out along with the unit.
    QTest::newRow("unknown FREQ") << en << east << "FREQ=HOURLY;INTERVAL=2"
                                  << "Every";
    // The closing semicolon leaves an empty part behind it, which makes the rule invalid, and an
    // invalid rule has an empty summary.
    QTest::newRow("trailing ;") << zh << east << "FREQ=DAILY;INTERVAL=1;"
                                << "";
    // An UNTIL that cannot be read empties the whole summary; the good FREQ=DAILY is not shown
    // alone.
    QTest::newRow("UNTIL that is no date") << zh << east << "FREQ=DAILY;UNTIL=soon"
                                           << "";
}

void TestRecurrenceRuleUtils::summaryOfRuleText()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, zone);
    QFETCH(QString, rule);
    QFETCH(QString, summary);
    // The order matters: the guard sets TZ, then ICU is told to look at it again, and both come
    // before the summary formats a date.
    TimeZoneGuard guard(zone.constData());
    icuFollowsZone();
    useTexts(language);
    QCOMPARE(RecurrenceRuleUtils::getRecurrenceRuleByStr(rule), summary);
}

void TestRecurrenceRuleUtils::summaryOfProperties_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<RecurrenceProperties>("properties");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("end");

    const QString zh = QStringLiteral("zh_CN");
    const QString en = QStringLiteral("en");

    // The list is Wednesday, Sunday and the summary reads Sunday, Wednesday. The interval of 2
    // appears only in the interval text; the rule text is written with 1 whatever the interval is,
    // as the rows with 3 and 4 show too.
    RecurrenceProperties weekly = recurrenceRuleUtilsProps(RecurrenceType::weekly, 2);
    weekly.weekDays = { CalendarWeekDay::wednesday, CalendarWeekDay::sunday };
    weekly.recurrenceRange = RecurrenceRange::count;
    weekly.recurrenceCount = 12;
    QTest::newRow("week set lists Sunday first, interval on its own line")
        << zh << weekly << "每 1 周 的 周日、周三 重复"
        << "每2周"
        << "重复 12 次后结束";

    // Week -1 is worded as "Last week" and weekday 5 as Fri; a positive week is shown by its
    // number.
    RecurrenceProperties lastFriday = recurrenceRuleUtilsProps(RecurrenceType::monthly);
    lastFriday.week = -1;
    lastFriday.dayOfWeek = 5;
    lastFriday.recurrenceRange = RecurrenceRange::endDate;
    lastFriday.endDate = QDate(2024, 6, 30);
    QTest::newRow("last Friday until a date")
        << en << lastFriday << "Every 1 month on Last week Fri"
        << "Every 1 month"
        << "Ends on Jun 30, 2024";

    // No range is set, so the end text is the one for an endless series.
    RecurrenceProperties secondTuesday = recurrenceRuleUtilsProps(RecurrenceType::monthly, 3);
    secondTuesday.week = 2;
    secondTuesday.dayOfWeek = 2;
    QTest::newRow("second Tuesday, no end") << zh << secondTuesday << "每 1 月 的 第2周的周二 重复"
                                            << "每3月"
                                            << "无限重复";

    // Day -1 with no week set selects the wording for the last day of the month.
    RecurrenceProperties lastDay = recurrenceRuleUtilsProps(RecurrenceType::monthly);
    lastDay.dayOfMonth = -1;
    QTest::newRow("last day") << zh << lastDay << "每 1 月 的 最后一天 重复"
                              << "每1月"
                              << "无限重复";

    // Month and day are shown together as one date, and the interval text has only the unit.
    RecurrenceProperties yearly = recurrenceRuleUtilsProps(RecurrenceType::yearly);
    yearly.month = 2;
    yearly.dayOfMonth = 29;
    yearly.recurrenceRange = RecurrenceRange::endDate; // without a date: no end shown
    QTest::newRow("yearly") << en << yearly << "Every 1 year on Feb 29"
                            << "Every 1 year"
                            << "Repeat indefinitely";

    QTest::newRow("daily") << en << recurrenceRuleUtilsProps(RecurrenceType::daily, 4) << "Every 1 day"
                           << "Every 4 day"
                           << "Repeat indefinitely";
}

// No zone is set here, because the end date is a plain QDate and needs no conversion from UTC. The
// three texts come from separate calls on the same properties, and each is compared by itself.
void TestRecurrenceRuleUtils::summaryOfProperties()
{
    QFETCH(QString, language);
    QFETCH(RecurrenceProperties, properties);
    QFETCH(QString, rule);
    QFETCH(QString, interval);
    QFETCH(QString, end);
    useTexts(language);
    QCOMPARE(RecurrenceRuleUtils::getRecurrenceRule(properties), rule);
    QCOMPARE(RecurrenceRuleUtils::getRecurrenceInterval(properties), interval);
    QCOMPARE(RecurrenceRuleUtils::getRecurrenceEnd(properties), end);
}

KESTROVA_TEST_GUILESS_MAIN(TestRecurrenceRuleUtils)
#include "tst_recurrence_rule_utils.moc"
