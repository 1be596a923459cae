/*
 * Maps the three parts of a period's statistics between JSON and the record: hours per student,
 * money figures and attendance rows. Both directions use the same three keys, and the keys inside
 * each part belong to that part's class.
 */
#include "core/bean/payment/statistics_response_v3_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

StatisticsResponseV3Entity StatisticsResponseV3Entity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    StatisticsResponseV3Entity record;
    in.field(u"memberStatistics", record.memberStatistics);
    in.field(u"paymentStatistics", record.paymentStatistics);
    in.field(u"lessonMemberData", record.lessonMemberData);
    return record;
}

QJsonObject StatisticsResponseV3Entity::toJson() const
{
    return JsonFieldWriter()
        .add(u"memberStatistics", memberStatistics)
        .add(u"paymentStatistics", paymentStatistics)
        .add(u"lessonMemberData", lessonMemberData)
        .object();
}
