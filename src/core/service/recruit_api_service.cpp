/*
 * Turns each recruiting operation into one server call with a typed result. The member functions
 * build a path with a query or a JSON body, start the call through recruitGet or recruitPost, and
 * wrap the pending task in a helper that fits the answer: one record, a list or nothing. Uploads
 * go through recruitSend instead, which applies shared settings before sending. A reply that
 * cannot be read as the expected record throws from the awaited task, so callers need not test for
 * an empty result.
 */
#include "core/service/recruit_api_service.h"

#include "core/bean/recruit/recruit_read.h"
#include "core/http/reply_data.h"
#include "core/http/request_client.h"
#include "core/http/upload/media_upload_client.h"
#include "core/util/worker_thread.h"

#include <QJsonArray>

namespace {
// The objects of a list reply, in order; anything else in the list is left out, and a reply
// that is no list fails the call.
template <class Record>
QList<Record> recruitListOf(const std::optional<QJsonValue> &data)
{
    WorkerThread::noteRead("recruit list");
    QList<Record> records;
    const QJsonArray list = ReplyData::list(data);
    // The size is an upper bound: a list of two objects and a null reserves three places and
    // returns two records.
    records.reserve(list.size());
    for (const QJsonValue &item : list)
        if (item.isObject())
            records.append(Record::fromJson(item.toObject()));
    return records;
}

// An object reply; data that is absent, null or no object cannot be read and fails the call.
template <class Record>
Record recruitObjectOf(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isObject())
        throw RecruitRead::RecruitReadError("the reply holds no record");
    return Record::fromJson(data->toObject());
}

// Passes on the client's own task with the reply still as raw JSON, possibly absent. What an
// absent reply means is left to the helper that reads it.
QCoro::Task<std::optional<QJsonValue>> recruitGet(QString path, QueryParameters query = {})
{
    return RequestClient::instance().get(std::move(path), {.queryParameters = std::move(query)});
}

QCoro::Task<std::optional<QJsonValue>> recruitPost(QString path, QJsonObject body)
{
    return RequestClient::instance().post(std::move(path), {.data = std::move(body)});
}

// Takes the task by value, so the pending call lives in this coroutine until it is done, although
// callers pass a temporary. Record cannot be deduced from the argument and has to be named.
template <class Record>
QCoro::Task<Record> recruitObjectReply(QCoro::Task<std::optional<QJsonValue>> call)
{
    co_return recruitObjectOf<Record>(co_await std::move(call));
}

// A long list (the leads of a big practice) is read into records off the window's thread.
template <class Record>
QCoro::Task<QList<Record>> recruitListReply(QCoro::Task<std::optional<QJsonValue>> call)
{
    std::optional<QJsonValue> data = co_await std::move(call);
    // The reply is moved into the closure, so the worker owns it and this coroutine must not use
    // data afterwards. Record::fromJson runs on the worker for every list here, so it must not
    // touch window objects or unguarded shared state.
    auto reading = WorkerThread::run([data = std::move(data)] { return recruitListOf<Record>(data); });
    co_return co_await std::move(reading);
}

// Drops the reply's data but not its failure: an exception from the call still reaches whoever
// awaits this task.
QCoro::Task<void> recruitNoReply(QCoro::Task<std::optional<QJsonValue>> call)
{
    co_await std::move(call);
}

// Needs no object check of its own, because the upload task already yields a JSON object.
QCoro::Task<RecruitTeacherMedia> recruitMediaReply(QCoro::Task<QJsonObject> upload)
{
    co_return RecruitTeacherMedia::fromJson(co_await std::move(upload));
}

// Covers and media both pass through here, so they share one text for an unreadable reply and one
// treatment of HTTP status 413 (content too large). The settings must be made before the upload is
// moved into send.
QCoro::Task<QJsonObject> recruitSend(MediaUploadClient::Upload upload)
{
    upload.unreadableReplyText = QStringLiteral("上传失败，请稍后重试");
    upload.every413IsGatewayLimit = false;
    return MediaUploadClient().send(std::move(upload));
}

// The path can be a reference because this is not a coroutine: it is read before the function
// returns. Made into a coroutine, it would need the path by value.
QCoro::Task<QJsonObject> recruitUpload(const QString &path, QString filePath, QVariantMap fields)
{
    return recruitSend(MediaUploadClient::namedFile(path, std::move(filePath), std::move(fields)));
}
} // namespace

// Created on first use, with initialisation that the language makes thread-safe, and shared by all
// callers until the program exits.
RecruitApiService &RecruitApiService::instance()
{
    static RecruitApiService service;
    return service;
}

QCoro::Task<QList<RecruitActivitySummary>> RecruitApiService::loadActivities()
{
    return recruitListReply<RecruitActivitySummary>(recruitGet(activityListPath));
}

// The result is read from the reply, not copied from the argument, so values the server sets reach
// the caller. Go on with the returned record rather than the one passed in.
QCoro::Task<RecruitActivity> RecruitApiService::saveActivity(RecruitActivity activity)
{
    return recruitObjectReply<RecruitActivity>(recruitPost(QStringLiteral("recruit/activity/save"), activity.toJson()));
}

// The reply is read as a summary, whereas saving or changing the status gives the full activity.
QCoro::Task<RecruitActivitySummary> RecruitApiService::publishActivity(QString activityId)
{
    return recruitObjectReply<RecruitActivitySummary>(recruitPost(
        QStringLiteral("recruit/activity/publish"), {{QStringLiteral("activityId"), activityId}}));
}

QCoro::Task<RecruitActivity> RecruitApiService::changeActivityStatus(QString activityId, qint64 status)
{
    return recruitObjectReply<RecruitActivity>(recruitPost(
        QStringLiteral("recruit/activity/status"),
        {{QStringLiteral("activityId"), activityId}, {QStringLiteral("status"), status}}));
}

QCoro::Task<QList<RecruitLead>> RecruitApiService::loadLeads(QString activityId,
                                                             std::optional<qint64> status)
{
    // An empty activity id or an absent status leaves its parameter out, and with neither the
    // plain list is asked for. Presence decides, not the value: a status of 0 is still sent as
    // "0".
    QueryParameters query;
    if (!activityId.isEmpty())
        query.append({QStringLiteral("activityId"), activityId});
    if (status)
        query.append({QStringLiteral("status"), QString::number(*status)});
    return recruitListReply<RecruitLead>(recruitGet(leadListPath, std::move(query)));
}

QCoro::Task<RecruitLead> RecruitApiService::addLead(RecruitLead lead)
{
    return recruitObjectReply<RecruitLead>(recruitPost(QStringLiteral("recruit/lead/add"), lead.toJson()));
}

// Returns nothing from the server, so a caller that needs the stored version has to load the leads
// again.
QCoro::Task<void> RecruitApiService::updateLead(RecruitLead lead)
{
    return recruitNoReply(recruitPost(QStringLiteral("recruit/lead/update"), lead.toJson()));
}

QCoro::Task<void> RecruitApiService::deleteLead(QString leadId)
{
    return recruitNoReply(recruitPost(QStringLiteral("recruit/lead/delete"), {{QStringLiteral("leadId"), leadId}}));
}

// Both ids go out as given; an empty one is not caught here.
QCoro::Task<void> RecruitApiService::convertLead(QString leadId, QString memberId)
{
    return recruitNoReply(recruitPost(QStringLiteral("recruit/lead/convert"),
                         {{QStringLiteral("leadId"), leadId}, {QStringLiteral("memberId"), memberId}}));
}

// The lead id is sent even when empty, unlike the optional filters of loadLeads.
QCoro::Task<QList<RecruitLeadFollowRecord>> RecruitApiService::loadLeadFollowRecords(QString leadId)
{
    return recruitListReply<RecruitLeadFollowRecord>(recruitGet(
        QStringLiteral("recruit/lead/follow/list"), {{QStringLiteral("leadId"), leadId}}));
}

QCoro::Task<RecruitLeadFollowRecord> RecruitApiService::addLeadFollowRecord(
    QString leadId, QString content, qint64 status, std::optional<QDateTime> nextFollowDate)
{
    const QJsonObject body{
        {QStringLiteral("leadId"), leadId},
        {QStringLiteral("content"), content.trimmed()},
        {QStringLiteral("status"), status},
        {QStringLiteral("nextFollowDate"), nextFollowDate ? QJsonValue(nextFollowDate->toMSecsSinceEpoch())
                                                          : QJsonValue(QJsonValue::Null)}};
    return recruitObjectReply<RecruitLeadFollowRecord>(recruitPost(QStringLiteral("recruit/lead/follow/add"), body));
}

QCoro::Task<QList<RecruitPromoterSummary>> RecruitApiService::loadPromoters(QString activityId)
{
    return recruitListReply<RecruitPromoterSummary>(recruitGet(
        QStringLiteral("recruit/promoter/list"), {{QStringLiteral("activityId"), activityId}}));
}

// Serves both a promoter without an id and one that has it. An empty promoterId leaves "id" out of
// the body instead of sending an empty string. Name, phone and remark lose their outer blanks but
// are sent even when nothing remains, so a remark of two spaces arrives as "".
QCoro::Task<RecruitPromoter> RecruitApiService::savePromoter(
    QString activityId, QString name, QString phone, QString remark, QString promoterId)
{
    QJsonObject body;
    if (!promoterId.isEmpty())
        body.insert(u"id", promoterId);
    body.insert(u"activityId", activityId);
    body.insert(u"name", name.trimmed());
    body.insert(u"phone", phone.trimmed());
    body.insert(u"remark", remark.trimmed());
    return recruitObjectReply<RecruitPromoter>(recruitPost(QStringLiteral("recruit/promoter/save"), body));
}

// The reply is read as the whole promoter, so the caller can replace its copy instead of merging
// in a single field.
QCoro::Task<RecruitPromoter> RecruitApiService::generatePromoterQrCode(QString promoterId)
{
    return recruitObjectReply<RecruitPromoter>(recruitPost(
        QStringLiteral("recruit/promoter/qrcode"), {{QStringLiteral("promoterId"), promoterId}}));
}

QCoro::Task<RecruitPromoter> RecruitApiService::changePromoterStatus(QString promoterId, qint64 status)
{
    return recruitObjectReply<RecruitPromoter>(recruitPost(
        QStringLiteral("recruit/promoter/status"),
        {{QStringLiteral("promoterId"), promoterId}, {QStringLiteral("status"), status}}));
}

// Null or missing data raises RecruitReadError; it does not give an empty profile.
QCoro::Task<RecruitTeacherProfile> RecruitApiService::loadProfile()
{
    return recruitObjectReply<RecruitTeacherProfile>(recruitGet(QStringLiteral("recruit/profile")));
}

QCoro::Task<RecruitTeacherProfile> RecruitApiService::saveProfile(RecruitTeacherProfile profile)
{
    return recruitObjectReply<RecruitTeacherProfile>(recruitPost(QStringLiteral("recruit/profile/save"), profile.toJson()));
}

QCoro::Task<QList<RecruitTeacherMedia>> RecruitApiService::loadMedia()
{
    return recruitListReply<RecruitTeacherMedia>(recruitGet(QStringLiteral("recruit/media/list")));
}

QCoro::Task<void> RecruitApiService::deleteMedia(QString mediaId)
{
    return recruitNoReply(recruitPost(QStringLiteral("recruit/media/delete"), {{QStringLiteral("mediaId"), mediaId}}));
}

// Hands back the reply object unread, so the caller picks out the fields it needs; uploadMedia
// returns a finished record instead.
QCoro::Task<QJsonObject> RecruitApiService::uploadCover(QString filePath)
{
    return recruitUpload(coverUploadPath, std::move(filePath), {});
}

QCoro::Task<QJsonObject> RecruitApiService::uploadCover(QByteArray content, QString fileName)
{
    MediaUploadClient::Upload upload = MediaUploadClient::namedFile(coverUploadPath, std::move(fileName), {});
    // namedFile was given a bare name in place of a path. The path is cleared because the content
    // comes from memory and the name need not exist on disk.
    upload.file.filePath.clear();
    upload.file.bytes = std::move(content);
    return recruitSend(std::move(upload));
}

QCoro::Task<RecruitTeacherMedia> RecruitApiService::uploadMedia(qint64 mediaType, QString filePath)
{
    // The media type travels as a form field beside the file, and the reply becomes the record of
    // the uploaded item.
    return recruitMediaReply(recruitUpload(
        mediaUploadPath, std::move(filePath), {{QStringLiteral("mediaType"), mediaType}}));
}
