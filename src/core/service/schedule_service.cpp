/*
 * Runs the schedule calls through the shared request client, with two ways of failing. Listing,
 * renaming and deleting catch what is thrown, print the operation with its error text and answer
 * an empty list or false; creating catches nothing, so its caller sees the exception. Renaming and
 * deleting only build a body and leave the post and its outcome to one helper.
 */
#include "core/service/schedule_service.h"

#include "core/http/request_client.h"
#include "core/json/json_convert_error.h"
#include "core/json/json_read.h"

#include <QDebug>
#include <QJsonArray>

namespace {
void printFailure(const QString &operation, const QString &error)
{
    qInfo().noquote() << operation + QStringLiteral(" error: ") + error;
}

QString scheduleServiceDescribe(std::exception_ptr error)
{
    // Rethrowing is how the type behind an exception_ptr is reached. The pointer must not be null;
    // both callers pass current_exception() from inside a catch block, where it never is.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QList<ScheduleEntity> schedulesOf(const QJsonValue &reply)
{
    QList<ScheduleEntity> schedules;
    for (const QJsonValue &item : reply.toArray()) {
        // One bad item fails the whole list: the throw is caught in getScheduleList(), so a good
        // schedule followed by a number gives an empty list, not a list of one.
        if (!item.isObject())
            throw JsonConvertError(QStringLiteral("schedule is not a map: ")
                                   + JsonRead::textForm(item));
        schedules.append(ScheduleEntity::fromJson(item.toObject()));
    }
    return schedules;
}

// True when the request succeeded; the reply itself means nothing.
QCoro::Task<bool> succeeds(QString operation, QString path, QJsonObject body)
{
    try {
        RequestClient::PostOptions options{.data = std::move(body)};
        auto request = RequestClient::instance().post(std::move(path), std::move(options));
        co_await std::move(request);
        co_return true;
    } catch (...) {
        printFailure(operation, scheduleServiceDescribe(std::current_exception()));
    }
    co_return false;
}
} // namespace

QCoro::Task<QList<ScheduleEntity>> ScheduleService::getScheduleList()
{
    try {
        auto request = RequestClient::instance().get(listPath);
        const std::optional<QJsonValue> reply = co_await std::move(request);
        // An absent reply becomes a null value, whose toArray() is empty: no schedules, and no
        // failure printed.
        co_return schedulesOf(reply.value_or(QJsonValue()));
    } catch (...) {
        printFailure(QStringLiteral("getScheduleList"), scheduleServiceDescribe(std::current_exception()));
    }
    co_return QList<ScheduleEntity>{};
}

QCoro::Task<std::optional<ScheduleEntity>> ScheduleService::createSchedule(QString name, qint64 color)
{
    RequestClient::PostOptions options{
        .data = QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("color"), color}}};
    auto request = RequestClient::instance().post(createPath, std::move(options));
    const std::optional<QJsonValue> reply = co_await std::move(request);
    if (!reply || !reply->isObject())
        co_return std::nullopt;
    co_return ScheduleEntity::fromJson(reply->toObject());
}

QCoro::Task<bool> ScheduleService::updateSchedule(QString id, QString name)
{
    QJsonObject body{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
    auto request = succeeds(QStringLiteral("updateSchedule"), updatePath, std::move(body));
    co_return co_await std::move(request);
}

QCoro::Task<bool> ScheduleService::deleteSchedule(QString id)
{
    QJsonObject body{{QStringLiteral("id"), id}};
    auto request = succeeds(QStringLiteral("deleteSchedule"), deletePath, std::move(body));
    co_return co_await std::move(request);
}
