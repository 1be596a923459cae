/*
 * Posts the statistics queries and turns their replies into records or plain JSON objects. Each
 * call builds a body, sends it through one shared post helper and then checks the shape of the
 * reply. Lists go through one reader that skips records it cannot read, while a failed request is
 * not caught and reaches the caller.
 */
#include "core/service/statistics_service.h"

#include "core/http/reply_data.h"
#include "core/http/request_client.h"
#include "core/util/date_time_util.h"

#include <QDebug>
#include <QJsonArray>
#include <exception>

namespace {
// Record needs a static fromJson() that takes a QJsonObject, and a static typeName that qInfo()
// can print.
template <class Record>
QList<Record> statisticsRecordsOf(const QJsonArray &items)
{
    QList<Record> records;
    for (const QJsonValue &item : items) {
        // The try is inside the loop, so an unreadable record costs only itself: of three items
        // with a bad second one, the first and third are returned, in order.
        try {
            if (item.isObject())
                records.append(Record::fromJson(item.toObject()));
            else
                qInfo() << Record::typeName << "left out: not a map";
        } catch (const std::exception &error) {
            qInfo() << Record::typeName << "left out:" << error.what();
        }
    }
    return records;
}

QCoro::Task<std::optional<QJsonValue>> statisticsPost(QString path, QJsonObject body)
{
    RequestClient::PostOptions options;
    options.data = std::move(body);
    auto request = RequestClient::instance().post(std::move(path), std::move(options));
    co_return co_await std::move(request);
}
} // namespace

QJsonObject StatisticsService::periodBody(const QDateTime &start, const QDateTime &end)
{
    // Milliseconds since the epoch name the same instant whatever time zone the QDateTime carries.
    return QJsonObject{{QStringLiteral("startDatetime"), start.toMSecsSinceEpoch()},
                       {QStringLiteral("endDatetime"), end.toMSecsSinceEpoch()}};
}

QCoro::Task<QList<MemberSignItemEntity>> StatisticsService::memberSignList(QJsonObject body)
{
    auto request = statisticsPost(memberSignListPath, std::move(body));
    const std::optional<QJsonValue> reply = co_await std::move(request);
    co_return statisticsRecordsOf<MemberSignItemEntity>(ReplyData::list(reply));
}

QCoro::Task<std::optional<QList<StatisticsResponseV2MemberStatistics>>> StatisticsService::allMemberStatistics(
    QDateTime start, QDateTime end)
{
    auto request = statisticsPost(allMemberStatisticsPath, periodBody(start, end));
    const std::optional<QJsonValue> reply = co_await std::move(request);
    // No list and an empty list stay apart: a reply of [] gives an empty list, an object or no
    // reply gives nullopt. A list whose records were all left out also comes back empty, not as
    // nullopt.
    if (!reply || !reply->isArray())
        co_return std::nullopt;
    co_return statisticsRecordsOf<StatisticsResponseV2MemberStatistics>(reply->toArray());
}

QCoro::Task<std::optional<QList<PaymentRecordEntity>>> StatisticsService::paymentRecordsByType(
    QDateTime start, QDateTime end, int type)
{
    // This call takes its times as text, unlike the others.
    QJsonObject body{{QStringLiteral("startDatetime"), DateTimeUtil::DATEFORMAT_YYYY_MM_DD_SS_SIMPLE_CN().format(start)},
                     {QStringLiteral("endDatetime"), DateTimeUtil::DATEFORMAT_YYYY_MM_DD_SS_SIMPLE_CN().format(end)},
                     {QStringLiteral("type"), type}};
    auto request = statisticsPost(paymentRecordsByTypePath, std::move(body));
    const std::optional<QJsonValue> reply = co_await std::move(request);
    if (!reply || !reply->isArray())
        co_return std::nullopt;
    co_return statisticsRecordsOf<PaymentRecordEntity>(reply->toArray());
}

QCoro::Task<std::optional<QJsonObject>> StatisticsService::incomeTrend(QDateTime start, QDateTime end)
{
    auto request = statisticsPost(incomeTrendPath, periodBody(start, end));
    const std::optional<QJsonValue> reply = co_await std::move(request);
    if (!reply || !reply->isObject())
        co_return std::nullopt;
    // The object is passed on unread, so a field that is absent or of another type is first met by
    // the caller.
    co_return reply->toObject();
}

QCoro::Task<std::optional<QJsonObject>> StatisticsService::subscriptionIncome(QDateTime start, QDateTime end)
{
    auto request = statisticsPost(subscriptionIncomePath, periodBody(start, end));
    const std::optional<QJsonValue> reply = co_await std::move(request);
    if (!reply || !reply->isObject())
        co_return std::nullopt;
    co_return reply->toObject();
}
