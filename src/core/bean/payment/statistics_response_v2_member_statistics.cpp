/*
 * Passes reading and writing to the shared row templates, so this version differs from the others
 * in its field types alone.
 */
#include "core/bean/payment/statistics_response_v2_member_statistics.h"

#include "core/bean/payment/member_statistics_fields.h"

StatisticsResponseV2MemberStatistics StatisticsResponseV2MemberStatistics::fromJson(const QJsonObject &json)
{
    return MemberStatisticsFields::read<StatisticsResponseV2MemberStatistics>(json);
}

QJsonObject StatisticsResponseV2MemberStatistics::toJson() const
{
    return MemberStatisticsFields::write(*this);
}
