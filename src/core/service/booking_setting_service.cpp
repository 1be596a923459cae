/*
 * Reads and saves the tutor's booking rules, converting between the entity and the server's JSON
 * object. A reply that holds no object is not an error in either call: reading falls back to a
 * default entity, saving to the one the caller passed in.
 */
#include "core/service/booking_setting_service.h"

#include "core/http/request_client.h"

QCoro::Task<TeacherBookingSettingEntity> BookingSettingService::getSetting()
{
    auto request = RequestClient::instance().get(detailPath);
    const std::optional<QJsonValue> reply = co_await std::move(request);
    if (!reply || !reply->isObject())
        co_return TeacherBookingSettingEntity{};
    co_return TeacherBookingSettingEntity::fromJson(reply->toObject());
}

QCoro::Task<TeacherBookingSettingEntity> BookingSettingService::saveSetting(
    TeacherBookingSettingEntity setting)
{
    RequestClient::PostOptions options{.data = setting.toJson()};
    auto request = RequestClient::instance().post(savePath, std::move(options));
    const std::optional<QJsonValue> reply = co_await std::move(request);
    if (!reply || !reply->isObject())
        co_return setting;
    co_return TeacherBookingSettingEntity::fromJson(reply->toObject());
}
