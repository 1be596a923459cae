#pragma once

#include "core/bean/ai/ai_lesson_action_v2.h"

#include <QString>
#include <optional>

// The tutor's words that are settled on this machine before a chat request: a leave
// statement becomes an explicit request to complete the lesson with the student on leave,
// and a follow-up about the one lesson just offered names that lesson.

// The rewritten request, or nothing when the text is not a leave statement.
std::optional<QString> aiNaturalLessonLeaveWritePrompt(const QString &text);
// An explicit completion or leave request for the one offered lesson, or nothing.
std::optional<QString> aiLessonCompletionPrompt(const QString &text, const AiLessonCandidateV2 &candidate,
                                                int candidateCount);
QString aiLessonCandidateCompletionPrompt(const AiLessonCandidateV2 &candidate);
QString aiLessonCandidateLeavePrompt(const AiLessonCandidateV2 &candidate);
