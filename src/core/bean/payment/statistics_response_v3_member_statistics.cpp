/*
 * Passes reading and writing to the shared row templates, where the field types of this class
 * decide how each key is held.
 */
#include "core/bean/payment/statistics_response_v3_member_statistics.h"

#include "core/bean/payment/member_statistics_fields.h"

StatisticsResponseV3MemberStatistics StatisticsResponseV3MemberStatistics::fromJson(const QJsonObject &json)
{
    return MemberStatisticsFields::read<StatisticsResponseV3MemberStatistics>(json);
}

QJsonObject StatisticsResponseV3MemberStatistics::toJson() const
{
    return MemberStatisticsFields::write(*this);
}
