/*
 * Maps the six money figures of a period between JSON and optional numbers. Both directions name
 * the same six keys; their order does not matter, because a JSON object is looked up by key.
 */
#include "core/bean/payment/statistics_response_v3_payment_statistics.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

StatisticsResponseV3PaymentStatistics StatisticsResponseV3PaymentStatistics::fromJson(
    const QJsonObject &json)
{
    JsonFieldReader in(json);
    StatisticsResponseV3PaymentStatistics record;
    in.field(u"totalAmount", record.totalAmount);
    in.field(u"returnCount", record.returnCount);
    in.field(u"incomeAmount", record.incomeAmount);
    // This figure has no counterpart in the V2 class, whose other five keys are the same as here.
    in.field(u"consumeIncomeAmount", record.consumeIncomeAmount);
    in.field(u"incomeCount", record.incomeCount);
    in.field(u"returnAmount", record.returnAmount);
    return record;
}

QJsonObject StatisticsResponseV3PaymentStatistics::toJson() const
{
    return JsonFieldWriter()
        .add(u"totalAmount", totalAmount)
        .add(u"returnCount", returnCount)
        .add(u"incomeAmount", incomeAmount)
        .add(u"consumeIncomeAmount", consumeIncomeAmount)
        .add(u"incomeCount", incomeCount)
        .add(u"returnAmount", returnAmount)
        .object();
}
