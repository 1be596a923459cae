/*
 * Converts lesson candidates and proposed lesson actions between JSON and value objects, and makes
 * changed copies of them. Reading goes field by field through the AiJson helpers, so missing data
 * leaves empty texts or unset optionals instead of failing the record. Writing leaves unset
 * optionals out of the object.
 */
#include "core/bean/ai/ai_lesson_action_v2.h"

#include "core/bean/ai/ai_json.h"
#include "core/json/json_read.h"

AiLessonCandidateV2 AiLessonCandidateV2::fromJson(const QJsonObject &json)
{
    AiLessonCandidateV2 candidate;
    candidate.m_lessonId = AiJson::text(json.value(u"lessonId"));
    candidate.m_title = AiJson::text(json.value(u"title"));
    candidate.m_startTime = AiJson::dateTimeValue(json.value(u"startTime"));
    candidate.m_endTime = AiJson::dateTimeValue(json.value(u"endTime"));
    // Read strictly: the number 1.5 stays absent here, where intValue would cut it to 1 and so
    // mark the lesson completed.
    candidate.m_lessonState = AiJson::strictIntText(json.value(u"lessonState"));
    return candidate;
}

QJsonObject AiLessonCandidateV2::toJson() const
{
    QJsonObject json{{QStringLiteral("lessonId"), m_lessonId}, {QStringLiteral("title"), m_title}};
    AiJson::insertIfSet(json, u"startTime", m_startTime);
    AiJson::insertIfSet(json, u"endTime", m_endTime);
    AiJson::insertIfSet(json, u"lessonState", m_lessonState);
    return json;
}

// Works on a copy, so the original keeps its state; passing nullopt clears the state in the copy.
AiLessonCandidateV2 AiLessonCandidateV2::withLessonState(std::optional<qint64> state) const
{
    AiLessonCandidateV2 copy = *this;
    copy.m_lessonState = state;
    return copy;
}

AiLessonActionV2 AiLessonActionV2::fromJson(const QJsonObject &json)
{
    AiLessonActionV2 action;
    action.m_actionId = AiJson::text(json.value(u"actionId"));
    action.m_scheduleId = AiJson::text(json.value(u"scheduleId"));
    action.m_lessonId = AiJson::text(json.value(u"lessonId"));
    action.m_title = AiJson::text(json.value(u"title"));
    action.m_startTime = AiJson::dateTimeValue(json.value(u"startTime"));
    action.m_endTime = AiJson::dateTimeValue(json.value(u"endTime"));
    action.m_expiresAt = AiJson::dateTimeValue(json.value(u"expiresAt"));
    action.m_member = AiJson::objectOf<AiMemberV2>(json.value(u"member"));
    // These states go through intValue, which cuts a fraction, unlike the strict lessonState of a
    // candidate.
    action.m_currentMemberState = AiJson::intValue(json.value(u"currentMemberState"));
    action.m_proposedLessonState = AiJson::intValue(json.value(u"proposedLessonState"));
    action.m_proposedMemberState = AiJson::intValue(json.value(u"proposedMemberState"));
    // A missing or unreadable version becomes 0, so 0 does not prove that the server sent one.
    action.m_version = AiJson::intValue(json.value(u"version")).value_or(0);
    action.m_actionType = AiJson::text(json.value(u"actionType"));
    action.m_proposedReason = AiJson::text(json.value(u"proposedReason"));
    // Taken from the JSON alone; the expiry is not weighed against the clock here.
    action.m_canConfirm = JsonRead::isTrue(json.value(u"canConfirm"));
    // The fallback covers only a null or missing status. An empty text stays empty and does not
    // become PENDING.
    action.m_status = AiJson::text(json.value(u"status"), statusPending);
    action.m_proposedStartTime = AiJson::dateTimeValue(json.value(u"proposedStartTime"));
    action.m_proposedEndTime = AiJson::dateTimeValue(json.value(u"proposedEndTime"));
    return action;
}

QJsonObject AiLessonActionV2::toJson() const
{
    QJsonObject json{{QStringLiteral("actionId"), m_actionId},
                     {QStringLiteral("scheduleId"), m_scheduleId},
                     {QStringLiteral("lessonId"), m_lessonId},
                     {QStringLiteral("title"), m_title},
                     {QStringLiteral("version"), m_version},
                     {QStringLiteral("actionType"), m_actionType},
                     {QStringLiteral("proposedReason"), m_proposedReason},
                     {QStringLiteral("canConfirm"), m_canConfirm},
                     {QStringLiteral("status"), m_status}};
    AiJson::insertIfSet(json, u"startTime", m_startTime);
    AiJson::insertIfSet(json, u"endTime", m_endTime);
    // The expiry is written as ISO text, whereas the lesson times go through insertIfSet as
    // milliseconds text.
    if (m_expiresAt)
        json.insert(u"expiresAt", AiJson::isoUtc(*m_expiresAt));
    AiJson::insertIfSet(json, u"member", m_member);
    AiJson::insertIfSet(json, u"currentMemberState", m_currentMemberState);
    AiJson::insertIfSet(json, u"proposedLessonState", m_proposedLessonState);
    AiJson::insertIfSet(json, u"proposedMemberState", m_proposedMemberState);
    AiJson::insertIfSet(json, u"proposedStartTime", m_proposedStartTime);
    AiJson::insertIfSet(json, u"proposedEndTime", m_proposedEndTime);
    return json;
}

// Status and flag change together, so a caller testing either one sees the action as closed.
// Nothing here compares expiresAt with the current time; the caller decides when the action has
// lapsed.
AiLessonActionV2 AiLessonActionV2::expired() const
{
    AiLessonActionV2 copy = *this;
    copy.m_status = statusExpired;
    copy.m_canConfirm = false;
    return copy;
}
