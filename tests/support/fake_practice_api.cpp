#include "fake_practice_api.h"

#include "fake_device_api.h"
#include "test_service.h"

FakePracticeApi::FakePracticeApi(TestService &service, const FakeDeviceApi &devices)
    : m_data(std::make_shared<Data>())
{
    auto data = m_data;
    service.on(QStringLiteral("member/getMembersV2"), devices.signedIn([data](const TestService::Request &) {
        return TestService::envelope(data->students);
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
