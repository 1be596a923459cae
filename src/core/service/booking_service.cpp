/*
 * Reads the booking requests that wait for an answer and sends the answer to a single one, named
 * by its lesson id. Each call awaits one request through the shared RequestClient and lets
 * exceptions pass to the caller. No list is kept here, so a caller that wants the state after
 * confirm or reject calls pending again.
 */
#include "core/service/booking_service.h"

#include "core/http/request_client.h"
#include "core/json/json_convert_error.h"
#include "core/json/json_read.h"

#include <QJsonArray>

QCoro::Task<QList<BookingItem>> BookingService::pending()
{
    auto request = RequestClient::instance().get(pendingPath);
    const std::optional<QJsonValue> reply = co_await std::move(request);
    QList<BookingItem> bookings;
    if (!reply || reply->isNull())
        co_return bookings;
    if (!reply->isArray())
        throw JsonConvertError(QStringLiteral("bookings are not a list: ") + JsonRead::describe(*reply));
    for (const QJsonValue &item : reply->toArray()) {
        if (!item.isObject())
            throw JsonConvertError(QStringLiteral("booking is not a map: ") + JsonRead::describe(item));
        bookings.append(BookingItem::fromMap(item.toObject()));
    }
    co_return bookings;
}

QCoro::Task<void> BookingService::confirm(QString lessonId, std::optional<QString> scheduleId)
{
    QJsonObject body{{QStringLiteral("lessonId"), lessonId}};
    // Without a value the key is missing from the body; an empty text that was given is still
    // sent.
    if (scheduleId)
        body.insert(QStringLiteral("scheduleId"), *scheduleId);
    RequestClient::PostOptions options{.data = std::move(body)};
    auto request = RequestClient::instance().post(confirmPath, std::move(options));
    co_await std::move(request);
}

QCoro::Task<void> BookingService::reject(QString lessonId, QString reason)
{
    // A reason of blanks only is sent as an empty text.
    RequestClient::PostOptions options{
        .data = QJsonObject{{QStringLiteral("lessonId"), lessonId}, {QStringLiteral("reason"), reason.trimmed()}}};
    auto request = RequestClient::instance().post(rejectPath, std::move(options));
    co_await std::move(request);
}
