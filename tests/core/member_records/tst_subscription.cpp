// Subscription plans: lenient reading, the plan derived for today, and the period and limit texts.
#include "test_registry.h"
#include "core/app/clock.h"
#include "core/bean/member/active_subscription.h"
#include "core/bean/member/member_subscription.h"
#include "core/bean/member/subscription_limit.h"
#include "core/bean/member/subscription_period.h"
#include "core/json/json_convert_error.h"
#include "core/util/subscription_dates.h"

#include <QJsonDocument>
#include <QTest>
#include <ctime>

namespace {
// Text that does not parse gives a null document and so an empty object, so a slip in a test's
// JSON shows up as missing fields, not as a parse error.
QJsonObject subscriptionObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// A null start or end leaves that date unset, which is not the same as empty text. The id 31 is
// what derivedForToday() later expects as subscriptionId.
MemberSubscription plan(std::optional<qint64> status, const char *start, const char *end)
{
    MemberSubscription s;
    s.id = 31;
    s.status = status;
    if (start)
        s.startDate = QString::fromLatin1(start);
    if (end)
        s.endDate = QString::fromLatin1(end);
    return s;
}
} // namespace

class TestSubscription : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Away from UTC, so a date taken in the wrong zone shows.
        qputenv("TZ", "Asia/Shanghai");
        // qputenv() changes just the environment; tzset() makes the C library read the zone again
        // before the tests below build local times.
        tzset();
    }

    void readsAPlanLeniently()
    {
        // 2024-05-01 00:30 in Shanghai is still 30 April in UTC.
        const qint64 may1Local = QDateTime(QDate(2024, 5, 1), QTime(0, 30)).toMSecsSinceEpoch();
        // The literal is split so that the milliseconds land in the JSON as a bare number, not as
        // quoted text. The other fields mix types on purpose: an id as text, a member id with a
        // fraction, a price as text.
        const auto s = MemberSubscription::fromJson(subscriptionObject(QByteArrayLiteral(R"({
            "id": "31", "memberId": 7.9, "memberName": "王小明", "periodType": "2",
            "startDate": )")
            + QByteArray::number(may1Local) + R"(,
            "endDate": "2024-07-31 23:59:59", "price": "12.5", "limitType": 2,
            "limitCount": "3.9", "status": true, "createTime": "x", "remark": null, "usedTotal": 4})"));
        QCOMPARE(s.id, 31);
        // A fraction is cut off, not rounded: 7.9 gives 7.
        QCOMPARE(s.memberId, 7);
        QCOMPARE(s.memberName, QStringLiteral("王小明"));
        QCOMPARE(s.periodType, 2);
        QCOMPARE(s.startDate, QStringLiteral("2024-05-01"));
        // Longer text keeps its date part, so the time of day is dropped.
        QCOMPARE(s.endDate, QStringLiteral("2024-07-31"));
        QCOMPARE(s.price, 12.5);
        QVERIFY(!s.limitCount); // integer text only
        // A flag is not taken for the number 1; the status stays unset.
        QVERIFY(!s.status);
        QVERIFY(!s.createTime);
        QCOMPARE(s.usedTotal, 4);

        const auto other = MemberSubscription::fromJson(subscriptionObject(
            R"({"startDate":"2024-5-1","price":"twelve","limitCount":3.9,"endDate":false})"));
        QCOMPARE(other.startDate, QStringLiteral("2024-5-1")); // shorter text stays as it is
        QVERIFY(!other.price);
        // The same 3.9 that was dropped as text above is accepted as a number and cut to 3.
        QCOMPARE(other.limitCount, 3);
        // A date field turns a flag into its text, where a name or remark of the wrong type
        // throws, as the rows of malformedReplies show.
        QCOMPARE(other.endDate, QStringLiteral("false"));
    }

    // Where the leniency ends: these values make the whole reading throw instead of leaving one
    // field unset.
    void malformedReplies_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("name not text") << QByteArray(R"({"memberName":5})");
        QTest::newRow("remark not text") << QByteArray(R"({"remark":{"a":1}})");
        // 9e17 milliseconds fits in 64 bits but lies some 28 million years after 1970, so it has
        // to be refused as a date, not as an overflowing integer.
        QTest::newRow("date beyond any time") << QByteArray(R"({"startDate":9e17})");
    }
    void malformedReplies()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonConvertError, MemberSubscription::fromJson(subscriptionObject(json)));
    }

    void readsTheActivePlan()
    {
        // Numbers are read as leniently as in a plan (state comes as the text "1"), while the
        // flags are strict.
        const auto active = ActiveSubscription::fromJson(subscriptionObject(R"({
            "active": true, "state": "1", "subscriptionId": 31, "limitReached": "true",
            "paused": 1, "usedCount": 2, "resumeDate": "2024-06-01", "stateLabel": "生效中",
            "pauseId": "x", "pauseStartDate": null})"));
        QVERIFY(active.active);
        QCOMPARE(active.state, 1);
        QCOMPARE(active.subscriptionId, 31);
        QVERIFY(!active.limitReached); // only the flag true counts
        QVERIFY(!active.paused);
        QCOMPARE(active.resumeDate, QStringLiteral("2024-06-01"));

        // The strictness holds for active too: neither the text "true" nor the number 1 makes a
        // plan active.
        QVERIFY(!ActiveSubscription::fromJson(subscriptionObject(R"({"active":"true"})")).active);
        QVERIFY(!ActiveSubscription::fromJson(subscriptionObject(R"({"active":1})")).active);
        QVERIFY_THROWS_EXCEPTION(
            JsonConvertError, ActiveSubscription::fromJson(subscriptionObject(R"({"stateLabel":1})")));
    }

    // Today is 10 May 2024 in each row. The expected states are 1 for a running plan, 3 for one
    // not yet started, 4 for an expired one and 0 for one switched off; the start and end days
    // both count as running.
    void derivedForToday_data()
    {
        QTest::addColumn<QVariant>("status"); // invalid: none
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("state");
        const QVariant none;
        QTest::newRow("inside") << none << "2024-05-01"
                                << "2024-05-31" << 1;
        QTest::newRow("on the start day") << QVariant(1) << "2024-05-10"
                                          << "2024-05-31" << 1;
        QTest::newRow("on the end day") << QVariant(1) << "2024-05-01"
                                        << "2024-05-10" << 1;
        QTest::newRow("not started") << none << "2024-05-11"
                                     << "2024-05-31" << 3;
        QTest::newRow("expired") << none << "2024-04-01"
                                 << "2024-05-09" << 4;
        QTest::newRow("switched off") << QVariant(0) << "2024-05-01"
                                      << "2024-05-31" << 0;
        // Status 0 wins over the dates: by its end date alone this plan would be 4.
        QTest::newRow("switched off, expired") << QVariant(0) << "2024-04-01"
                                               << "2024-04-30" << 0;
        // A missing date sets no bound, so a plan without dates is running.
        QTest::newRow("no dates") << none << ""
                                  << "" << 1;
        // Read as a date, 2024-5-11 would be tomorrow and give state 3; being too short, it is
        // ignored and the plan runs. The status 2 also shows that a value other than 1 need not
        // switch a plan off.
        QTest::newRow("short date is no bound") << QVariant(2) << "2024-5-11"
                                                << "" << 1;
    }
    void derivedForToday()
    {
        QFETCH(QVariant, status);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, state);
        // Just after midnight on 10 May local time, still 9 May in UTC.
        const FixedClock clock(QDateTime(QDate(2024, 5, 10), QTime(0, 30)).toMSecsSinceEpoch());
        // The dates start unset and are filled in below only for non-empty cells, so an empty cell
        // means no date.
        MemberSubscription s
            = plan(status.isValid() ? std::optional<qint64>(status.toInt()) : std::nullopt, nullptr,
                nullptr);
        if (!start.isEmpty())
            s.startDate = start;
        if (!end.isEmpty())
            s.endDate = end;
        s.limitType = 2;
        s.limitCount = 3;
        const auto derived = ActiveSubscription::fromSubscription(s, clock);
        QCOMPARE(derived.state, state);
        // A plan is active in state 1 and in no other state of the rows.
        QCOMPARE(derived.active, state == 1);
        QCOMPARE(derived.subscriptionId, 31);
        QCOMPARE(derived.usedCount, 0);
        QCOMPARE(derived.limitCount, 3);
        QVERIFY(!derived.paused && !derived.limitReached && !derived.resumeDate);
    }

    void labels()
    {
        QCOMPARE(SubscriptionPeriod::label(1), QStringLiteral("包月"));
        QCOMPARE(SubscriptionPeriod::label(3), QStringLiteral("包半年"));
        QCOMPARE(SubscriptionPeriod::label(9), QStringLiteral("自定义"));
        // 5 is no known period, so it gets the same general text as a missing one, while 9 has a
        // label of its own.
        QCOMPARE(SubscriptionPeriod::label(5), QStringLiteral("订阅"));
        QCOMPARE(SubscriptionPeriod::label(std::nullopt), QStringLiteral("订阅"));

        QCOMPARE(SubscriptionLimit::unit(2), QStringLiteral("周"));
        QCOMPARE(SubscriptionLimit::unit(0), QString());
        QCOMPARE(SubscriptionLimit::desc(3, 8), QStringLiteral("每月最多8次"));
        // A missing count is shown as 0, not as unlimited; it is the type, 0 or an unknown one
        // such as 7, that gives the unlimited text, whatever the count.
        QCOMPARE(SubscriptionLimit::desc(2, std::nullopt), QStringLiteral("每周最多0次"));
        QCOMPARE(SubscriptionLimit::desc(0, 5), QStringLiteral("不限次数"));
        QCOMPARE(SubscriptionLimit::desc(7, 5), QStringLiteral("不限次数"));
    }

    // Whole months end the day before the same day; a shorter month keeps its last day.
    void periodEnd_data()
    {
        QTest::addColumn<qint64>("period");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("month") << qint64(1) << QDate(2024, 1, 15) << QDate(2024, 2, 14);
        // The month is added first and the day taken off after: 31 January becomes 29 February in
        // a leap year, then the 28th.
        QTest::newRow("month from the 31st") << qint64(1) << QDate(2024, 1, 31) << QDate(2024, 2, 28);
        // 30 November plus three months is cut to 28 February 2025, and one day less is the 27th.
        QTest::newRow("quarter over the year") << qint64(2) << QDate(2024, 11, 30) << QDate(2025, 2, 27);
        QTest::newRow("half year") << qint64(3) << QDate(2024, 8, 31) << QDate(2025, 2, 27);
        QTest::newRow("year from March") << qint64(4) << QDate(2024, 3, 1) << QDate(2025, 2, 28);
        QTest::newRow("year from today") << qint64(4) << QDate(2024, 5, 10) << QDate(2025, 5, 9);
        // One month less a day and 30 days added both lead from 10 May to 9 June.
        QTest::newRow("custom") << qint64(9) << QDate(2024, 5, 10) << QDate(2024, 6, 9);
    }
    void periodEnd()
    {
        QFETCH(qint64, period);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QCOMPARE(SubscriptionDates::periodEnd(period, QDateTime(start, QTime(9, 30))).date(), end);
    }

    void cardFigures()
    {
        using namespace SubscriptionDates;
        QCOMPARE(shortDate(QStringLiteral("2024-03-05")), QStringLiteral("03/05"));
        // Text too short to hold a month and day comes back unchanged.
        QCOMPARE(shortDate(QStringLiteral("2024-3")), QStringLiteral("2024-3"));
        QCOMPARE(shortDate(std::nullopt), QString());
        const QDate today(2024, 5, 10);
        QCOMPARE(daysUntil(QStringLiteral("2024-05-31"), today), std::optional<qint64>(21));
        // A day already past counts as negative, not as 0; month 13 below is no date and gives no
        // count.
        QCOMPARE(daysUntil(QStringLiteral("2024-05-09"), today), std::optional<qint64>(-1));
        QCOMPARE(daysUntil(QStringLiteral("2024-13-01"), today), std::nullopt);
        const QDateTime noon(today, QTime(12, 0));
        // Both dates count from their midnight: 36 of the 48 hours between 9 and 11 May have
        // passed at noon on the 10th, so 0.75.
        QCOMPARE(timeProgress(QStringLiteral("2024-05-09"), QStringLiteral("2024-05-11"), noon), 0.75);
        // Before the start the progress stays at 0 and does not go negative.
        QCOMPARE(timeProgress(QStringLiteral("2024-05-11"), QStringLiteral("2024-05-20"), noon), 0.0);
        // Equal dates leave a span of no length, which gives 0 instead of a division by zero.
        QCOMPARE(timeProgress(QStringLiteral("2024-05-10"), QStringLiteral("2024-05-10"), noon), 0.0);
        // A whole price keeps one decimal.
        QCOMPARE(priceText(199), QStringLiteral("199.0"));
        QCOMPARE(priceText(12.5), QStringLiteral("12.5"));
        QCOMPARE(ymd(QDate(987, 1, 2)), QStringLiteral("0987-01-02"));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestSubscription)
#include "tst_subscription.moc"
