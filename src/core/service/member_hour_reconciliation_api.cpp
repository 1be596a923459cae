/*
 * Asks the server for a preview or a reconciliation of members' lesson hours. The public calls
 * differ only in path and body; request sends them and either parses an object or throws
 * ApiException(-1).
 */
#include "core/service/member_hour_reconciliation_api.h"

#include "core/http/request_client.h"

#include <QJsonArray>

QCoro::Task<MemberHourReconciliationResult> MemberHourReconciliationApi::previewAll()
{
    return request(previewPath, {});
}

QCoro::Task<MemberHourReconciliationResult> MemberHourReconciliationApi::reconcileMember(QString memberId)
{
    return request(reconcilePath, {{QStringLiteral("memberId"), memberId}});
}

QCoro::Task<MemberHourReconciliationResult> MemberHourReconciliationApi::reconcileAll(QStringList memberIds)
{
    // An empty list is still sent, as an empty array, and not treated as a preview.
    return request(reconcilePath, {{QStringLiteral("memberIds"), QJsonArray::fromStringList(memberIds)}});
}

QCoro::Task<MemberHourReconciliationResult> MemberHourReconciliationApi::request(QString path, QJsonObject body)
{
    RequestClient::PostOptions options;
    options.data = std::move(body);
    const std::optional<QJsonValue> data = co_await RequestClient::instance().post(std::move(path), std::move(options));
    // Absent, null and undefined data are caught first, so the next check speaks only of a value
    // of the wrong type. An empty object passes both and is parsed.
    if (!data || data->isNull() || data->isUndefined())
        throw ApiException(-1, QStringLiteral("Empty lesson-hour reconciliation response"));
    if (!data->isObject())
        throw ApiException(-1, QStringLiteral("lesson-hour reconciliation: the reply is no object"));
    co_return MemberHourReconciliationResult::fromJson(data->toObject());
}
