/*
 * Sends feedback as one JSON post and turns the service's answer into a yes or no.
 */
#include "core/service/feedback_service.h"

#include "core/http/request_client.h"
#include "core/json/json_read.h"

#include <QJsonObject>

QCoro::Task<bool> FeedbackService::submit(QString types, QString contactInfo, QString message)
{
    RequestClient::PostOptions options{.data = QJsonObject{{QStringLiteral("type"), types},
                                                           {QStringLiteral("contactInfo"), contactInfo},
                                                           {QStringLiteral("msg"), message}}};
    const std::optional<QJsonValue> data
        = co_await RequestClient::instance().post<QJsonValue>(submitPath, std::move(options));
    // Missing data gives false, as does an answer that JsonRead does not count as success.
    co_return data && JsonRead::isSuccess(*data);
}
