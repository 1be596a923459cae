#pragma once

#include "core/bean/ai/ai_conversation_context_v2.h"
#include "core/bean/ai/ai_lesson_action_v2.h"
#include "core/bean/ai/ai_member_v2.h"
#include "core/bean/ai/ai_schedule_draft_v2.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The reply of a chat message. Each payload is read only for the reply types that carry it.
class AiChatReplyV2 {
public:
    static AiChatReplyV2 fromJson(const QJsonObject &json);

    // "answer", "schedule_draft", "member_candidates", "lesson_candidates" or "lesson_action".
    const QString &type() const { return m_type; }
    const QString &message() const { return m_message; }
    const std::optional<AiScheduleDraftV2> &scheduleDraft() const { return m_scheduleDraft; }
    const QList<AiMemberV2> &memberCandidates() const { return m_memberCandidates; }
    const std::optional<AiLessonActionV2> &lessonAction() const { return m_lessonAction; }
    const QList<AiLessonCandidateV2> &lessonCandidates() const { return m_lessonCandidates; }
    const AiConversationContextV2 &context() const { return m_context; }
    // Whether the reply carried a context object at all, also one that reads as NONE.
    bool hasContext() const { return m_hasContext; }
    // The request the candidates belong to, sent again with the tutor's pick.
    const std::optional<QString> &originalMessage() const { return m_originalMessage; }
    const std::optional<AiQueryContextV2> &queryContext() const { return m_queryContext; }

private:
    QString m_type = QStringLiteral("answer");
    QString m_message;
    std::optional<AiScheduleDraftV2> m_scheduleDraft;
    QList<AiMemberV2> m_memberCandidates;
    std::optional<AiLessonActionV2> m_lessonAction;
    QList<AiLessonCandidateV2> m_lessonCandidates;
    AiConversationContextV2 m_context = AiConversationContextV2::noneContext();
    bool m_hasContext = false;
    std::optional<QString> m_originalMessage;
    std::optional<AiQueryContextV2> m_queryContext;
};

// The reply of confirming a draft.
class AiScheduleConfirmResultV2 {
public:
    static AiScheduleConfirmResultV2 fromJson(const QJsonObject &json);

    // "CONFIRMED" when the lesson was created.
    const QString &status() const { return m_status; }
    const QString &lessonId() const { return m_lessonId; }
    // The reply's version, else its context's.
    const std::optional<qint64> &version() const { return m_version; }
    const AiConversationContextV2 &context() const { return m_context; }

private:
    QString m_status;
    QString m_lessonId;
    std::optional<qint64> m_version;
    AiConversationContextV2 m_context = AiConversationContextV2::noneContext();
};

// The reply of confirming a lesson action.
class AiLessonActionConfirmResultV2 {
public:
    static AiLessonActionConfirmResultV2 fromJson(const QJsonObject &json);

    const QString &status() const { return m_status; }
    const QString &lessonState() const { return m_lessonState; }

private:
    QString m_status;
    QString m_lessonState;
};
