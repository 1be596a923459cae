/*
 * Builds three assistant replies from JSON: a chat reply, the result of confirming a schedule and
 * the result of confirming a lesson action. In the chat reply the type is read first, because it
 * decides which of the other parts are read at all. The two confirm results are read without such
 * a choice.
 */
#include "core/bean/ai/ai_chat_reply_v2.h"

#include "core/bean/ai/ai_json.h"

AiChatReplyV2 AiChatReplyV2::fromJson(const QJsonObject &json)
{
    AiChatReplyV2 reply;
    // The member's own initial value is the fallback, so an unusable type keeps that default.
    reply.m_type = AiJson::text(json.value(u"type"), reply.m_type);
    reply.m_message = AiJson::text(json.value(u"message"));
    // A draft sent along with another type is ignored, so the draft member keeps its initial
    // value.
    if (reply.m_type == QLatin1String("schedule_draft"))
        reply.m_scheduleDraft = AiJson::objectOf<AiScheduleDraftV2>(json.value(u"scheduleDraft"));
    // Read whatever the type, unlike the draft, the action and the lesson candidates.
    reply.m_memberCandidates = AiJson::objectList<AiMemberV2>(json.value(u"memberCandidates"));
    if (reply.m_type == QLatin1String("lesson_action"))
        reply.m_lessonAction = AiJson::objectOf<AiLessonActionV2>(json.value(u"lessonAction"));
    if (reply.m_type == QLatin1String("answer") || reply.m_type == QLatin1String("lesson_candidates"))
        reply.m_lessonCandidates =
            AiJson::objectList<AiLessonCandidateV2>(json.value(u"lessonCandidates"));
    const QJsonValue context = json.value(u"context");
    // Tells a reply without a context from one whose context holds only default values.
    reply.m_hasContext = context.isObject();
    if (reply.m_hasContext)
        reply.m_context = AiConversationContextV2::fromJson(context.toObject());
    reply.m_originalMessage = AiJson::nullableText(json.value(u"originalMessage"));
    reply.m_queryContext = AiQueryContextV2::tryParse(json.value(u"queryContext"));
    return reply;
}

AiScheduleConfirmResultV2 AiScheduleConfirmResultV2::fromJson(const QJsonObject &json)
{
    AiScheduleConfirmResultV2 result;
    result.m_status = AiJson::text(json.value(u"status"));
    result.m_lessonId = AiJson::text(json.value(u"lessonId"));
    const QJsonValue context = json.value(u"context");
    if (context.isObject())
        result.m_context = AiConversationContextV2::fromJson(context.toObject());
    result.m_version = AiJson::intValue(json.value(u"version"));
    // The context must be parsed before this step. With no version of its own and a context at
    // version 7, the result reports 7.
    if (!result.m_version)
        result.m_version = result.m_context.version();
    return result;
}

AiLessonActionConfirmResultV2 AiLessonActionConfirmResultV2::fromJson(const QJsonObject &json)
{
    AiLessonActionConfirmResultV2 result;
    result.m_status = AiJson::text(json.value(u"status"));
    result.m_lessonState = AiJson::text(json.value(u"lessonState"));
    return result;
}
