#include "fake_practice_api.h"

#include "fake_device_api.h"
#include "fake_member_api.h"
#include "test_service.h"

#include "core/bean/member/member.h"
#include "core/bean/member/pinyin_initial.h"

namespace {
// An entry of the array as the list reads it: a colour and an index letter when it has none.
QJsonObject fakePracticeMember(QJsonObject student)
{
    if (!student.contains(u"color"))
        student.insert(QStringLiteral("color"), QString::number(Member::defaultColor));
    if (!student.contains(u"tagIndex"))
        student.insert(QStringLiteral("tagIndex"), PinyinInitial::of(student.value(u"name").toString()));
    return student;
}
} // namespace

FakePracticeApi::FakePracticeApi(TestService &service, const FakeDeviceApi &devices)
    : m_data(std::make_shared<Data>())
{
    auto data = m_data;
    auto members = m_members;
    service.on(QStringLiteral("member/getMembersV2"), devices.signedIn([data, members](const TestService::Request &) {
        if (*members)
            return TestService::envelope((*members)->membersJson());
        QJsonArray students;
        for (const QJsonValue &student : std::as_const(data->students))
            students.append(student.isObject() ? QJsonValue(fakePracticeMember(student.toObject())) : student);
        return TestService::envelope(students);
    }), QStringLiteral("POST"));
    service.on(QStringLiteral("lesson/booking/count"), devices.signedIn([data](const TestService::Request &) {
        if (data->pendingBookings.isUndefined())
            return TestService::raw(200, R"({"code":0,"msg":"success"})", "application/json");
        return TestService::envelope(data->pendingBookings);
    }), QStringLiteral("GET"));
    service.on(QStringLiteral("statistics/getStatisticsDataV3"), devices.signedIn([data](const TestService::Request &) {
        return TestService::envelope(data->statistics);
    }), QStringLiteral("POST"));
}

void FakePracticeApi::connectMembers(FakeMemberApi &members)
{
    *m_members = &members;
    for (const QJsonValue &value : std::as_const(m_data->students)) {
        const QJsonObject student = value.toObject();
        const QString id = student.value(u"id").toString();
        if (!id.isEmpty() && !members.student(id))
            members.addStudent({id, student.value(u"name").toString()});
    }
}

QJsonObject FakePracticeApi::attendance(const QString &memberName, double reduceHour, int state)
{
    return QJsonObject{{QStringLiteral("memberName"), memberName},
                       {QStringLiteral("reduceHour"), reduceHour},
                       {QStringLiteral("state"), state}};
}

FakePracticeApi::Data FakePracticeApi::demo()
{
    Data data;
    const QStringList names{QStringLiteral("王小明"), QStringLiteral("李思琪"), QStringLiteral("张子涵"),
                            QStringLiteral("陈一诺"), QStringLiteral("Emily Zhao"), QStringLiteral("刘浩然")};
    int id = 1;
    for (const QString &name : names)
        data.students.append(QJsonObject{{QStringLiteral("id"), QString::number(id++)},
                                         {QStringLiteral("name"), name}});
    data.pendingBookings = 3;
    data.statistics = QJsonObject{
        {QStringLiteral("lessonMemberData"),
         QJsonArray{attendance(names[0], 1.5, 1), attendance(names[1], 2, 1), attendance(names[2], 1, 1),
                    attendance(names[3], 2, 2), attendance(names[4], 1.5, 1), attendance(names[5], 1, 0)}},
        {QStringLiteral("paymentStatistics"), QJsonObject{{QStringLiteral("incomeAmount"), 3680.5}}}};
    return data;
}
