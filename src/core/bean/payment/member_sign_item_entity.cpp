/*
 * Maps one attendance record to and from JSON under the same nine keys in both directions. The
 * state and billing codes are plain integers with no range check here, so code that uses them must
 * cope with unknown or absent ones.
 */
#include "core/bean/payment/member_sign_item_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

MemberSignItemEntity MemberSignItemEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    MemberSignItemEntity record;
    in.field(u"lessonId", record.lessonId);
    in.field(u"title", record.title);
    in.field(u"memberName", record.memberName);
    in.field(u"reason", record.reason);
    in.field(u"reduceHour", record.reduceHour);
    in.field(u"billingType", record.billingType);
    in.field(u"subscriptionId", record.subscriptionId);
    in.field(u"state", record.state);
    // Text here, whereas ConsumeIncomeDetailEntity holds its startTime as milliseconds, so the two
    // cannot be compared without a conversion.
    in.field(u"startTime", record.startTime);
    return record;
}

QJsonObject MemberSignItemEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"lessonId", lessonId)
        .add(u"title", title)
        .add(u"memberName", memberName)
        .add(u"reason", reason)
        .add(u"reduceHour", reduceHour)
        .add(u"billingType", billingType)
        .add(u"subscriptionId", subscriptionId)
        .add(u"state", state)
        .add(u"startTime", startTime)
        .object();
}
