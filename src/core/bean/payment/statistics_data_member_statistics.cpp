/*
 * Hands both directions to the shared MemberStatisticsFields templates, which hold the JSON keys
 * and reach this class's members by name.
 */
#include "core/bean/payment/statistics_data_member_statistics.h"

#include "core/bean/payment/member_statistics_fields.h"

StatisticsDataMemberStatistics StatisticsDataMemberStatistics::fromJson(const QJsonObject &json)
{
    return MemberStatisticsFields::read<StatisticsDataMemberStatistics>(json);
}

QJsonObject StatisticsDataMemberStatistics::toJson() const
{
    return MemberStatisticsFields::write(*this);
}
