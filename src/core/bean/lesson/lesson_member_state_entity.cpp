/*
 * Maps one student of a lesson between JSON and the entity, and builds the smaller object for
 * finishing the lesson. toJson passes the fields on as they are, whereas toFinishParamsJson
 * adjusts hours and subscription to the billing type. Equality and hash use only id, name and
 * sign-in, and must be changed together.
 */
#include "core/bean/lesson/lesson_member_state_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

LessonMemberStateEntity LessonMemberStateEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    LessonMemberStateEntity member;
    in.field(u"id", member.id);
    in.field(u"color", member.color);
    in.field(u"name", member.name);
    in.field(u"state", member.state);
    in.field(u"process", member.process);
    in.field(u"total", member.total);
    in.field(u"reduceHour", member.reduceHour);
    in.field(u"reason", member.reason);
    in.field(u"memberId", member.memberId);
    in.field(u"lessonId", member.lessonId);
    in.field(u"billingType", member.billingType);
    in.field(u"subscriptionId", member.subscriptionId);
    in.field(u"isDeleted", member.isDeleted);
    return member;
}

QJsonObject LessonMemberStateEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"id", id)
        .add(u"color", color)
        .add(u"name", name)
        .add(u"state", state)
        .add(u"process", process)
        .add(u"total", total)
        .add(u"reduceHour", reduceHour)
        .add(u"reason", reason)
        .add(u"memberId", memberId)
        .add(u"lessonId", lessonId)
        .add(u"billingType", billingType)
        .add(u"subscriptionId", subscriptionId)
        .add(u"isDeleted", isDeleted)
        .object();
}

QJsonObject LessonMemberStateEntity::toFinishParamsJson() const
{
    // An absent billing type compares unequal to 1 and so counts as billing by hours, matching the
    // 0 sent below. With type 1 and reduceHour 2 the request carries 0 hours and the subscription
    // id; with no type it carries 2 hours, type 0 and no subscription id.
    const bool bySubscription = billingType == 1;
    return JsonFieldWriter()
        .add(u"id", id)
        .add(u"state", state ? 1 : 0)
        .add(u"reason", reason)
        // A subscription pays for the lesson: no hours are deducted.
        .add(u"reduceHour", bySubscription ? std::optional<double>(0) : reduceHour)
        .add(u"process", process)
        .add(u"memberId", memberId)
        .add(u"billingType", billingType.value_or(0))
        .add(u"subscriptionId", bySubscription ? subscriptionId : std::nullopt)
        .object();
}

bool LessonMemberStateEntity::operator==(const LessonMemberStateEntity &other) const
{
    // Edits to the reason, the hours or the billing leave two students equal, so this cannot tell
    // whether such a field changed.
    return id == other.id && name == other.name && state == other.state;
}

size_t qHash(const LessonMemberStateEntity &member, size_t seed)
{
    // Uses the same three fields as operator==, since equal students must hash alike. An absent id
    // hashes like an empty one although the two compare unequal, which costs at most a collision.
    return qHashMulti(
        seed, member.id.value_or(QString()), member.name.value_or(QString()), member.state);
}
