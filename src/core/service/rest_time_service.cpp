/*
 * Fetches a tutor's rest times and replaces them as a whole, through the shared request client.
 * Both calls wait for the reply and pass it to one reader, and nothing is caught here, so a failed
 * request reaches the caller.
 */
#include "core/service/rest_time_service.h"

#include "core/http/request_client.h"

#include <QJsonArray>

namespace {
QList<TeacherRestTimeEntity> restTimesOf(const std::optional<QJsonValue> &reply)
{
    QList<TeacherRestTimeEntity> restTimes;
    if (!reply)
        return restTimes;
    // toArray() gives an empty array for a reply that is not a list, so such a reply ends as no
    // rest times, not as an error.
    for (const QJsonValue &item : reply->toArray())
        if (item.isObject())
            restTimes.append(TeacherRestTimeEntity::fromJson(item.toObject()));
    return restTimes;
}
} // namespace

QCoro::Task<QList<TeacherRestTimeEntity>> RestTimeService::getRestTimes()
{
    auto request = RequestClient::instance().get(listPath);
    const std::optional<QJsonValue> reply = co_await std::move(request);
    co_return restTimesOf(reply);
}

QCoro::Task<QList<TeacherRestTimeEntity>> RestTimeService::saveRestTimes(
    QList<TeacherRestTimeEntity> restTimes)
{
    QJsonArray items;
    for (const TeacherRestTimeEntity &restTime : restTimes)
        items.append(restTime.toJson());
    RequestClient::PostOptions options{.data = QJsonObject{{QStringLiteral("items"), items}}};
    auto request = RequestClient::instance().post(saveAllPath, std::move(options));
    const std::optional<QJsonValue> reply = co_await std::move(request);
    co_return restTimesOf(reply);
}
