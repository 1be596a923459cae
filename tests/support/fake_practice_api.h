#pragma once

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
// students instead), the pending booking requests of "lesson/booking/count" and the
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

    // From now on the students are the member fake's (one store); the array's students that it
    // lacks are added to it by id and name.
    void connectMembers(FakeMemberApi &members);

    // A lesson's attendance entry of the statistics reply.
    static QJsonObject attendance(const QString &memberName, double reduceHour, int state);
    // Six students, three pending bookings and a month of lessons and income.
    static Data demo();

private:
    std::shared_ptr<Data> m_data;
    std::shared_ptr<FakeMemberApi *> m_members = std::make_shared<FakeMemberApi *>(nullptr);
};
