#pragma once

#include "core/bean/ai/ai_lesson_action_v2.h"
#include "core/bean/ai/ai_member_v2.h"
#include "core/bean/ai/ai_schedule_draft_v2.h"

#include <QList>
#include <QString>
#include <optional>

enum class AiVoiceCandidateKind { member, lesson, draftMember };

// A short answer to the choices the assistant last offered (第二个, 最后一个, 对, a name),
// matched on this machine. Anything that reads as a new request matches nothing and goes
// to the server.
struct AiVoiceCandidateChoice {
    AiVoiceCandidateKind kind = AiVoiceCandidateKind::member;
    QString id;
    // The slot a student resolves in a draft for several students.
    std::optional<QString> slotId;

    bool operator==(const AiVoiceCandidateChoice &) const = default;

    // The draft is passed only while it is open ("DRAFT").
    static std::optional<AiVoiceCandidateChoice> match(const QList<AiMemberV2> &memberCandidates,
                                                       const QList<AiLessonCandidateV2> &lessonCandidates,
                                                       const std::optional<AiScheduleDraftV2> &draft,
                                                       const QString &text);

    // The input without fillers, punctuation, closing particles and white space.
    static QString normalize(const QString &text);
};
