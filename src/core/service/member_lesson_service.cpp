/*
 * Turns one student's lesson queries into requests and their replies into typed lists. The three
 * record calls differ only in path and parameters and share one tolerant reader, while the
 * upcoming page is read apart, because its lessons sit in an object beside a paging flag. No state
 * is kept between calls, so the caller counts the pages.
 */
#include "core/service/member_lesson_service.h"

#include "core/http/reply_data.h"
#include "core/http/request_client.h"

#include <QDebug>
#include <QJsonArray>
#include <exception>

namespace {
QList<LessonRecordEntity> memberLessonRecordsOf(const std::optional<QJsonValue> &reply)
{
    QList<LessonRecordEntity> records;
    // The list is taken outside the try: an exception from here fails the whole call, while one
    // from a single item costs only that item.
    for (const QJsonValue &item : ReplyData::list(reply)) {
        try {
            if (item.isObject())
                records.append(LessonRecordEntity::fromJson(item.toObject()));
            else
                qInfo() << "lesson record left out: not a map";
        } catch (const std::exception &error) {
            qInfo() << "lesson record left out:" << error.what();
        }
    }
    return records;
}
} // namespace

QCoro::Task<QList<LessonRecordEntity>> MemberLessonService::recordPage(QString memberId, int page)
{
    RequestClient::GetOptions options;
    // Query values travel as text, so page 2 is sent as "2" with a limit of "10"; the POST bodies
    // below carry numbers.
    options.queryParameters = {{QStringLiteral("page"), QString::number(page)},
                               {QStringLiteral("limit"), QString::number(recordPageSize)},
                               {QStringLiteral("memberId"), memberId}};
    auto request = RequestClient::instance().get(recordPagePath, std::move(options));
    co_return memberLessonRecordsOf(co_await std::move(request));
}

QCoro::Task<QList<LessonRecordEntity>> MemberLessonService::recordsInRange(QString memberId, QDateTime start,
                                                                           QDateTime end)
{
    RequestClient::PostOptions options;
    options.data = QJsonObject{{QStringLiteral("memberId"), memberId},
                               {QStringLiteral("startDateTime"), start.toMSecsSinceEpoch()},
                               {QStringLiteral("endDateTime"), end.toMSecsSinceEpoch()}};
    auto request = RequestClient::instance().post(recordRangePath, std::move(options));
    co_return memberLessonRecordsOf(co_await std::move(request));
}

QCoro::Task<QList<LessonRecordEntity>> MemberLessonService::recordsForExport(QJsonObject body)
{
    RequestClient::PostOptions options;
    options.data = std::move(body);
    auto request = RequestClient::instance().post(exportPath, std::move(options));
    co_return memberLessonRecordsOf(co_await std::move(request));
}

QCoro::Task<MemberLessonService::UpcomingPage> MemberLessonService::upcomingPage(QString memberId, QDateTime start,
                                                                                 QDateTime end, int page)
{
    RequestClient::PostOptions options;
    // The period's keys here are startTime and endTime, not the startDateTime and endDateTime of
    // recordsInRange.
    options.data = QJsonObject{{QStringLiteral("memberId"), memberId},
                               {QStringLiteral("startTime"), start.toMSecsSinceEpoch()},
                               {QStringLiteral("endTime"), end.toMSecsSinceEpoch()},
                               {QStringLiteral("page"), page},
                               {QStringLiteral("limit"), upcomingPageSize}};
    auto request = RequestClient::instance().post(upcomingPath, std::move(options));
    const std::optional<QJsonValue> reply = co_await std::move(request);
    UpcomingPage result;
    const QJsonObject data = ReplyData::object(reply);
    for (const QJsonValue &item : ReplyData::list(data.value(QStringLiteral("list")))) {
        if (!item.isObject())
            continue;
        // No try surrounds this, unlike in memberLessonRecordsOf: an exception while reading one
        // lesson would end the whole page.
        MemberUpcomingLessonEntity lesson = MemberUpcomingLessonEntity::fromMap(item.toObject());
        if (!lesson.lessonId.isEmpty())
            result.lessons.append(std::move(lesson));
    }
    // A missing key gives an undefined value and counts as false, as does a 1 or the text "true",
    // so a caller stops paging unless told plainly to go on.
    const QJsonValue more = data.value(QStringLiteral("hasMore"));
    result.hasMore = more.isBool() && more.toBool();
    co_return result;
}
