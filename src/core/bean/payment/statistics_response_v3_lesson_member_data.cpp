/*
 * Maps one student's attendance in one lesson between JSON and optional fields, with the same
 * seven keys each way. There is no interpretation here: the codes in billingType and state stay
 * plain integers for callers to compare.
 */
#include "core/bean/payment/statistics_response_v3_lesson_member_data.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

StatisticsResponseV3LessonMemberData StatisticsResponseV3LessonMemberData::fromJson(
    const QJsonObject &json)
{
    JsonFieldReader in(json);
    StatisticsResponseV3LessonMemberData record;
    in.field(u"memberName", record.memberName);
    in.field(u"reduceHour", record.reduceHour);
    in.field(u"billingType", record.billingType);
    in.field(u"subscriptionId", record.subscriptionId);
    in.field(u"state", record.state);
    // The one field held as a raw QJsonValue, so the record does not force it to be text; callers
    // must check its type.
    in.field(u"reason", record.reason);
    in.field(u"lessonId", record.lessonId);
    return record;
}

QJsonObject StatisticsResponseV3LessonMemberData::toJson() const
{
    return JsonFieldWriter()
        .add(u"memberName", memberName)
        .add(u"reduceHour", reduceHour)
        .add(u"billingType", billingType)
        .add(u"subscriptionId", subscriptionId)
        .add(u"state", state)
        .add(u"reason", reason)
        .add(u"lessonId", lessonId)
        .object();
}
