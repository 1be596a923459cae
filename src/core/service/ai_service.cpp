/*
 * Talks to the scheduling assistant's endpoints through the shared RequestClient and turns the
 * replies into beans. The methods that take arguments check them and build path and body first, so
 * a bad argument raises AiArgumentException before anything is sent; then one call is awaited and
 * its data read through ReplyData. A caller that catches an ApiException can pass it to the
 * failure checks here to tell a lapsed draft or action from a changed draft, and take the newer
 * draft out of the failure. The member list is also filtered and sorted on this side.
 */
#include "core/service/ai_service.h"

#include "core/bean/ai/ai_json.h"
#include "core/http/http_logging.h"
#include "core/http/reply_data.h"
#include "core/http/request_client.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {
// Integers as they are, numbers cut, integer texts, else ISO text; 0 for anything else.
qint64 aiServiceJsonTime(const QJsonValue &value)
{
    if (value.isDouble()) {
        if (JsonRead::isInteger(value))
            return value.toInteger();
        const double number = value.toDouble();
        // Casting a double outside the qint64 range is undefined, and 9.2e18 lies just below its
        // limit of about 9.223e18. So 1700000000000.7 gives 1700000000000, while 1e19 gives 0.
        return std::isfinite(number) && std::fabs(number) < 9.2e18 ? qint64(std::trunc(number)) : 0;
    }
    if (!value.isString())
        return 0;
    const QString text = value.toString().trimmed();
    bool ok = false;
    // The whole text must be a number: "1714521600000" is taken as it is, while
    // "2024-05-01T08:00:00" fails here and goes on to the ISO reading.
    const qint64 parsed = text.toLongLong(&ok, 10);
    if (ok)
        return parsed;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // In milliseconds since 1970, so "1970-01-01T00:00:01Z" gives 1000; a text without an offset
    // is read as local time.
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

// isDeleted and identity: absent, or a value that is no integer, counts as 0.
bool aiServiceIsZero(const QJsonValue &value)
{
    return AiJson::intValue(value).value_or(0) == 0;
}
} // namespace

// The code -1 marks a refusal on this side and matches none of the server codes that the checks
// below look for.
AiArgumentException::AiArgumentException(const QString &message)
    : ApiException(-1, message)
{
}

// Copies as the derived type, so an exception kept for later is still an AiArgumentException.
std::shared_ptr<ApiException> AiArgumentException::clone() const
{
    return std::make_shared<AiArgumentException>(*this);
}

// Throws by its own type, so a handler for AiArgumentException still catches it when it is raised
// through a base reference.
void AiArgumentException::raise() const
{
    throw *this;
}

// The client is held by reference and not owned; it must outlive the service and any of its calls
// still running.
AiService::AiService(RequestClient &client)
    : m_client(client)
{
}

bool AiService::isDraftExpired(const ApiException &failure)
{
    return failure.code() == 4301 || failure.code() == 4302;
}

bool AiService::isDraftChanged(const ApiException &failure)
{
    return failure.code() == 4303;
}

bool AiService::isLessonActionExpired(const ApiException &failure)
{
    // A failure without a code reads as 0, which is none of the four.
    const qint64 code = failure.code().value_or(0);
    return code == 4305 || code == 4310 || code == 4311 || code == 4312;
}

// A failure with another code, without data or with data that is no object gives nothing, so a
// caller may pass in any ApiException.
std::optional<AiScheduleDraftV2> AiService::latestDraft(const ApiException &failure)
{
    if (!isDraftChanged(failure) || !failure.data() || !failure.data()->isObject())
        return std::nullopt;
    return AiJson::objectOf<AiScheduleDraftV2>(failure.data()->toObject().value(u"latestDraft"));
}

// The context must be whole and single: an id with its version, for either a draft or a lesson
// action. Draft "a" with version 3 passes; "a" alone, a version alone, or a draft beside an action
// throws.
QJsonObject AiService::chatBody(const AiChatV2Request &request)
{
    if (request.activeDraftId.has_value() != request.activeDraftVersion.has_value())
        throw AiArgumentException(QStringLiteral("activeDraftId 和 activeDraftVersion 必须同时提供"));
    if (request.activeLessonActionId.has_value() != request.activeLessonActionVersion.has_value())
        throw AiArgumentException(
            QStringLiteral("activeLessonActionId 和 activeLessonActionVersion 必须同时提供"));
    if (request.activeDraftId && request.activeLessonActionId)
        throw AiArgumentException(QStringLiteral("activeDraft 和 activeLessonAction 不能同时提供"));
    // An absent version counts as 0 and passes; version 0 itself is allowed.
    if (request.activeDraftVersion.value_or(0) < 0 || request.activeLessonActionVersion.value_or(0) < 0)
        throw AiArgumentException(QStringLiteral("上下文 version 不能为负数"));

    // The offset is the machine's at this moment, daylight saving included: UTC+8 is 28800
    // seconds, sent as 480 minutes.
    QJsonObject body{
        {QStringLiteral("supportsMultiMember"), true},
        {QStringLiteral("message"), request.message},
        {QStringLiteral("currentScheduleId"), request.currentScheduleId},
        {QStringLiteral("timezoneOffsetMinutes"), QDateTime::currentDateTime().offsetFromUtc() / 60},
        {QStringLiteral("locale"), request.locale}};
    if (request.activeDraftId) {
        body.insert(u"activeDraftId", *request.activeDraftId);
        body.insert(u"activeDraftVersion", *request.activeDraftVersion);
    }
    if (request.activeLessonActionId) {
        body.insert(u"activeLessonActionId", *request.activeLessonActionId);
        body.insert(u"activeLessonActionVersion", *request.activeLessonActionVersion);
    }
    if (request.selectedMemberId)
        body.insert(u"selectedMemberId", *request.selectedMemberId);
    if (request.selectedLessonId)
        body.insert(u"selectedLessonId", *request.selectedLessonId);
    // A context left from another schedule is dropped without an error, and the message goes out
    // without it.
    if (request.queryContext && request.queryContext->scheduleId() == request.currentScheduleId)
        body.insert(u"queryContext", request.queryContext->toJson());
    return body;
}

QString AiService::draftSegment(const QString &draftId)
{
    // Percent-encoding leaves dots alone, and "." or ".." as a whole segment would be resolved as
    // a step in the path, so these two are refused instead. An id such as "a/b" passes and becomes
    // "a%2Fb".
    static const QRegularExpression control(QStringLiteral("[\\x{0}-\\x{1F}\\x{7F}-\\x{9F}]"));
    if (draftId.isEmpty() || draftId == QLatin1String(".") || draftId == QLatin1String("..")
        || draftId.contains(control)) {
        // Said to the tutor, who never typed the id; the log keeps what was wrong with it.
        qCWarning(lcHttp) << "assistant: a draft id that is no path segment refused";
        throw AiArgumentException(L()->commonOperationFailedLater());
    }
    // One path segment: "/", "?" and "#" in an id cannot reach another endpoint.
    return QString::fromLatin1(QUrl::toPercentEncoding(draftId));
}

QString AiService::draftConfirmPath(const QString &draftId)
{
    return draftsPath + draftSegment(draftId) + QStringLiteral("/confirm");
}

// Only trims and does not encode, so the id must already be known to be digits, which
// confirmLessonActionV2() checks before it calls this.
QString AiService::lessonActionConfirmPath(const QString &actionId)
{
    return lessonActionsPath + actionId.trimmed() + QStringLiteral("/confirm");
}

QCoro::Task<AiChatReplyV2> AiService::chatV2(AiChatV2Request request)
{
    // Built before the options take the cancel token; a broken context throws here and reaches the
    // caller at its co_await.
    QJsonObject body = chatBody(request);
    RequestClient::PostOptions options{.data = std::move(body),
                                       .cancelToken = request.cancelToken,
                                       .receiveTimeoutMs = RequestClient::longReceiveTimeoutMs};
    // The call made apart from its co_await: g++ 12 mishandles temporaries inside one.
    auto call = m_client.post(chatPath, std::move(options));
    const auto data = co_await std::move(call);
    co_return AiChatReplyV2::fromJson(ReplyData::object(data));
}

QCoro::Task<AiScheduleDraftV2> AiService::updateScheduleDraftV2(QString draftId, QJsonObject updates,
                                                                qint64 version)
{
    // The id is checked while the path is built, so a refused one sends nothing. The updates go
    // out as given, and unlike the confirm calls this one sets no longer receive timeout.
    const QString path = draftsPath + draftSegment(draftId);
    QJsonObject body;
    body.insert(u"version", version);
    body.insert(u"updates", updates);
    auto call = m_client.patch(path, std::move(body));
    const auto data = co_await std::move(call);
    co_return AiScheduleDraftV2::fromJson(ReplyData::object(data));
}

QCoro::Task<AiScheduleConfirmResultV2> AiService::confirmScheduleDraftV2(QString draftId, qint64 version)
{
    const QString path = draftConfirmPath(draftId);
    QJsonObject body;
    body.insert(u"version", version);
    // The same flag that chatBody() sends with each message.
    body.insert(u"supportsMultiMember", true);
    RequestClient::PostOptions options{.data = std::move(body),
                                       .receiveTimeoutMs = RequestClient::longReceiveTimeoutMs};
    auto call = m_client.post(path, std::move(options));
    const auto data = co_await std::move(call);
    co_return AiScheduleConfirmResultV2::fromJson(ReplyData::object(data));
}

QCoro::Task<AiLessonActionConfirmResultV2> AiService::confirmLessonActionV2(QString actionId,
                                                                            qint64 version)
{
    // " 123 " passes after trimming, while "" and "12a" throw. The id stays text throughout, since
    // 20 digits can exceed what a qint64 holds.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
    const QString id = actionId.trimmed();
    if (!digits.match(id).hasMatch() || version < 0)
        throw AiArgumentException(QStringLiteral("actionId 必须是数字且 version 不能为负数"));
    QJsonObject body;
    body.insert(u"version", version);
    RequestClient::PostOptions options{.data = std::move(body),
                                       .receiveTimeoutMs = RequestClient::longReceiveTimeoutMs};
    auto call = m_client.post(lessonActionConfirmPath(id), std::move(options));
    const auto data = co_await std::move(call);
    co_return AiLessonActionConfirmResultV2::fromJson(ReplyData::object(data));
}

QCoro::Task<QList<AiMemberV2>> AiService::listAiSelectableMembers()
{
    // Only an envelope with code 0 and a list in its data lists the students.
    auto call = m_client.post(membersPath);
    const std::optional<QJsonValue> data = co_await std::move(call);
    const QJsonArray array = ReplyData::list(data);
    // Holds the sort time beside the member, since it is worked out from the raw JSON.
    struct Entry {
        qint64 time;
        AiMemberV2 member;
    };
    QList<Entry> kept;
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject json = element.toObject();
        // Both must count as 0: an entry with isDeleted 1, or with identity 1, is left out.
        if (!aiServiceIsZero(json.value(u"isDeleted"))
            || !aiServiceIsZero(json.value(u"identity")))
            continue;
        AiMemberV2 member = AiMemberV2::fromJson(json);
        // Without an id, or with a name of nothing but spaces, the entry is left out.
        if (member.id().isEmpty() || member.name().trimmed().isEmpty())
            continue;
        // A missing, unreadable or non-positive updateDate falls back to createDate: null with a
        // createDate of 1700000000000 sorts by the latter. With neither readable the time is 0,
        // behind the dated entries.
        qint64 time = aiServiceJsonTime(json.value(u"updateDate"));
        if (time < 1)
            time = aiServiceJsonTime(json.value(u"createDate"));
        kept.append({time, std::move(member)});
    }
    // Newest first, and equal times keep the server's order because the sort is stable: times 5,
    // 9, 5 become 9, then the first 5, then the second.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Entry &a, const Entry &b) { return a.time > b.time; });
    QList<AiMemberV2> members;
    for (Entry &entry : kept)
        members.append(std::move(entry.member));
    co_return members;
}
