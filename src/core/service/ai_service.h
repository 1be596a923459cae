#pragma once

#include "core/bean/ai/ai_chat_reply_v2.h"
#include "core/bean/ai/ai_conversation_context_v2.h"
#include "core/bean/ai/ai_member_v2.h"
#include "core/bean/ai/ai_schedule_draft_v2.h"
#include "core/http/api_exception.h"
#include "core/http/cancel_token.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class RequestClient;

// A call the assistant refused before sending: a fault of the caller, shown like any other
// failure of the call.
class AiArgumentException : public ApiException {
public:
    explicit AiArgumentException(const QString &message);
    std::shared_ptr<ApiException> clone() const override;
    [[noreturn]] void raise() const override;
};

// One chat message and what the conversation has open; the optional parts may be absent.
struct AiChatV2Request {
    QString message;
    QString currentScheduleId;
    QString locale;
    std::optional<QString> activeDraftId;
    std::optional<qint64> activeDraftVersion;
    std::optional<QString> activeLessonActionId;
    std::optional<qint64> activeLessonActionVersion;
    std::optional<QString> selectedMemberId;
    std::optional<QString> selectedLessonId;
    // Sent only when it belongs to the current schedule.
    std::optional<AiQueryContextV2> queryContext;
    std::shared_ptr<CancelToken> cancelToken;
};

// The assistant's way to the server: builds each request, refuses meaningless ones and reads
// the replies. Stateless besides its client; failures come out as ApiException.
class AiService {
public:
    static inline const QString chatPath = QStringLiteral("ai/v2/chat");
    static inline const QString draftsPath = QStringLiteral("ai/v2/schedule-drafts/");
    static inline const QString lessonActionsPath = QStringLiteral("ai/v2/lesson-actions/");
    static inline const QString membersPath = QStringLiteral("member/getMembersV2");

    explicit AiService(RequestClient &client);

    QCoro::Task<AiChatReplyV2> chatV2(AiChatV2Request request);
    // "updates" holds only what changed: title, startTime, durationMinutes, lessonHour,
    // reminderMinutes, memberId, memberIds or memberSelection.
    QCoro::Task<AiScheduleDraftV2> updateScheduleDraftV2(QString draftId, QJsonObject updates,
                                                         qint64 version);
    QCoro::Task<AiScheduleConfirmResultV2> confirmScheduleDraftV2(QString draftId, qint64 version);
    QCoro::Task<AiLessonActionConfirmResultV2> confirmLessonActionV2(QString actionId, qint64 version);
    // The students the assistant may offer, newest first.
    QCoro::Task<QList<AiMemberV2>> listAiSelectableMembers();

    // The reply codes callers act on: the draft lapsed or is unknown (4301, 4302); the draft
    // changed meanwhile (4303, its data's "latestDraft" is the current one); the lesson
    // action lapsed (4305, 4310, 4311, 4312).
    static bool isDraftExpired(const ApiException &failure);
    static bool isDraftChanged(const ApiException &failure);
    static bool isLessonActionExpired(const ApiException &failure);
    // The server's current draft that a 4303 refusal carries, when it carries one.
    static std::optional<AiScheduleDraftV2> latestDraft(const ApiException &failure);

    // The chat body; throws AiArgumentException for a contradictory request.
    static QJsonObject chatBody(const AiChatV2Request &request);
    // The draft's path segment, percent-encoded; throws for an id that is empty, "." or
    // "..", or holds a control character.
    static QString draftSegment(const QString &draftId);
    // The addresses of the two confirmations, as they are sent (and kept while unsettled);
    // the draft's throws as draftSegment does.
    static QString draftConfirmPath(const QString &draftId);
    static QString lessonActionConfirmPath(const QString &actionId);

private:
    RequestClient &m_client;
};
