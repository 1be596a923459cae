#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <memory>

class FakeDeviceApi;
class FakeMemberApi;
class TestService;

// The practice's figures for a live session's token (10020 for any other): the students of
// "member/getMembersV2" (the array's entries with the fields the list needs filled in: the
// default colour and the index letter of the name; once connectMembers ran, the member fake's
// students instead), the pending booking requests of "lesson/booking/count", the period
// figures of "statistics/getStatisticsDataV3" and the subscription income of
// "memberSubscription/income" and the consumed income of "statistics/getConsumeIncomeDetail". Tests edit the data between calls; faults go through
// TestService::script.
class FakePracticeApi {
public:
    struct Data {
        QJsonArray students;
        // The "lesson/booking/count" data; undefined leaves "data" out of the reply.
        QJsonValue pendingBookings = 0;
        // Answered for any period when not empty: {lessonMemberData: [...], paymentStatistics: {...}}.
        QJsonObject statistics;
        // Otherwise the figures are counted from these dated records, those whose time lies in
        // [startDatetime, endDatetime]. An attendance: {time (ms), memberId, memberName,
        // reduceHour, state, reason, lessonId, billingType (1 a subscription), amount (its value
        // in money)}; see attendanceAt.
        QJsonArray attendances;
        // A payment: {time (ms), price, lessonHour (below 0 a refund)}.
        QJsonArray payments;
        // A subscription as the server lists it ({createTime (ms), price, memberName, ...}).
        QJsonArray subscriptions;
        // The income trend as an older server sends it: "incomeTotal" and "consumeIncome" only.
        bool legacyTrend = false;
        // The students of lessons not finished, in the attendances' form ("time" the lesson's
        // start): no figure counts them; "statistics/getMemberSignList" lists them for the
        // lessons asked for by id.
        QJsonArray roster = {};
    };

    FakePracticeApi(TestService &service, const FakeDeviceApi &devices);

    Data &data() { return *m_data; }

    // From now on the students are the member fake's (one store); the array's students that it
    // lacks are added to it by id and name.
    void connectMembers(FakeMemberApi &members);

    // A lesson's attendance entry of the statistics reply.
    static QJsonObject attendance(const QString &memberName, double reduceHour, int state);
    // A dated attendance record for Data::attendances.
    static QJsonObject attendanceAt(const QDateTime &time, const QString &memberId, const QString &memberName,
                                    double reduceHour, int state, const QString &reason = {}, double amount = 0);
    // The figures of "statistics/getStatisticsDataV3" counted from the dated records.
    static QJsonObject statisticsFor(const Data &data, qint64 startMs, qint64 endMs);
    // The "memberSubscription/income" data of the period.
    static QJsonObject incomeFor(const Data &data, qint64 startMs, qint64 endMs);
    // The "statistics/getConsumeIncomeDetail" records of the period: the signed-in attendances
    // billed by the hour (their optional "title" is the lesson's).
    static QJsonArray consumeIncomeFor(const Data &data, qint64 startMs, qint64 endMs);
    // The drill-down lists over the dated records: "statistics/getMemberSignList" (attendances
    // and the roster by "lessonIds", or all attendances for null, then by "state" and "reason"), "statistics/getAllMemberStatistics",
    // "statistics/getPaymentRecordByType" (times as "yyyy-MM-dd HH:mm:ss" text; type 1 renewals,
    // 2 refunds) and "statistics/getRecentFiveMonthIncomeTrendData" (per "yyyy-MM" month).
    static QJsonArray memberSignListFor(const Data &data, const QJsonObject &body);
    static QJsonArray allMemberStatisticsFor(const Data &data, qint64 startMs, qint64 endMs);
    static QJsonArray paymentRecordsFor(const Data &data, const QJsonObject &body);
    static QJsonObject incomeTrendFor(const Data &data, qint64 startMs, qint64 endMs);
    // Six students, three pending bookings and a month of lessons and income.
    static Data demo();
    // demo() with dated records around today in place of the fixed figures, so every period
    // the statistics tab shows this month has figures.
    static Data datedDemo(const QDate &today);

private:
    void installDrillDowns(TestService &service, const FakeDeviceApi &devices);
    // Whether the record's milliseconds under `key` fall in [startMs, endMs].
    static bool inPeriod(const QJsonObject &record, const char *key, qint64 startMs, qint64 endMs);

    std::shared_ptr<Data> m_data;
    std::shared_ptr<FakeMemberApi *> m_members = std::make_shared<FakeMemberApi *>(nullptr);
};
