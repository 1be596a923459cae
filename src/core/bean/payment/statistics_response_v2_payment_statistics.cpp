/*
 * Maps five money figures between JSON and plain numbers, with the same keys in both directions.
 */
#include "core/bean/payment/statistics_response_v2_payment_statistics.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

StatisticsResponseV2PaymentStatistics StatisticsResponseV2PaymentStatistics::fromJson(
    const QJsonObject &json)
{
    JsonFieldReader in(json);
    // A new record has all five figures at 0, not unset. The record therefore cannot mark a figure
    // as missing, and toJson has a number to write for each.
    StatisticsResponseV2PaymentStatistics record;
    in.field(u"totalAmount", record.totalAmount);
    in.field(u"incomeAmount", record.incomeAmount);
    in.field(u"returnAmount", record.returnAmount);
    in.field(u"incomeCount", record.incomeCount);
    in.field(u"returnCount", record.returnCount);
    return record;
}

QJsonObject StatisticsResponseV2PaymentStatistics::toJson() const
{
    return JsonFieldWriter()
        .add(u"totalAmount", totalAmount)
        .add(u"incomeAmount", incomeAmount)
        .add(u"returnAmount", returnAmount)
        .add(u"incomeCount", incomeCount)
        .add(u"returnCount", returnCount)
        .object();
}
