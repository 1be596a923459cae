/*
 * Maps one consumed-income record to and from JSON. The keys are listed by hand once for reading
 * and once for writing, and both lists must stay alike, or a field would be lost in one direction.
 */
#include "core/bean/payment/consume_income_detail_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

ConsumeIncomeDetailEntity ConsumeIncomeDetailEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    ConsumeIncomeDetailEntity record;
    // Each call hands over the member itself, so its type matters as well as the key: lessonId is
    // text, while memberId is an integer.
    in.field(u"lessonId", record.lessonId);
    in.field(u"title", record.title);
    in.field(u"memberId", record.memberId);
    in.field(u"memberName", record.memberName);
    in.field(u"startTime", record.startTime);
    in.field(u"reduceHour", record.reduceHour);
    in.field(u"amount", record.amount);
    in.field(u"unitPrice", record.unitPrice);
    return record;
}

QJsonObject ConsumeIncomeDetailEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"lessonId", lessonId)
        .add(u"title", title)
        .add(u"memberId", memberId)
        .add(u"memberName", memberName)
        .add(u"startTime", startTime)
        .add(u"reduceHour", reduceHour)
        .add(u"amount", amount)
        .add(u"unitPrice", unitPrice)
        .object();
}
