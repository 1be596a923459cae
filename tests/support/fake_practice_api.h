#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <memory>

class FakeDeviceApi;
class TestService;

// The practice's figures for a live session's token (10020 for any other): the students of
// "member/getMembersV2", the pending booking requests of "lesson/booking/count" and the
// period figures of "statistics/getStatisticsDataV3". Tests edit the data between calls;
// faults go through TestService::script.
class FakePracticeApi {
public:
    struct Data {
        QJsonArray students;
        // The "lesson/booking/count" data; undefined leaves "data" out of the reply.
        QJsonValue pendingBookings = 0;
        // Answered for any period: {lessonMemberData: [...], paymentStatistics: {...}}.
        QJsonObject statistics;
    };

    FakePracticeApi(TestService &service, const FakeDeviceApi &devices);

    Data &data() { return *m_data; }

    // A lesson's attendance entry of the statistics reply.
    static QJsonObject attendance(const QString &memberName, double reduceHour, int state);
    // Six students, three pending bookings and a month of lessons and income.
    static Data demo();

private:
    std::shared_ptr<Data> m_data;
};
