/*
 * Maps the older reply's two parts, the students' rows and the money figures, under the same two
 * keys each way. The keys inside each part belong to that part's own class.
 */
#include "core/bean/payment/statistics_response_v2_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

StatisticsResponseV2Entity StatisticsResponseV2Entity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    StatisticsResponseV2Entity record;
    in.field(u"memberStatistics", record.memberStatistics);
    in.field(u"paymentStatistics", record.paymentStatistics);
    return record;
}

QJsonObject StatisticsResponseV2Entity::toJson() const
{
    return JsonFieldWriter()
        .add(u"memberStatistics", memberStatistics)
        .add(u"paymentStatistics", paymentStatistics)
        .object();
}
