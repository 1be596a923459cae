#include "core/bean/payment/statistics_response_v3_member_statistics.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

StatisticsResponseV3MemberStatistics StatisticsResponseV3MemberStatistics::fromJson(
    const QJsonObject &json)
{
    JsonFieldReader in(json);
    StatisticsResponseV3MemberStatistics record;
    in.field(u"member_id", record.memberId);
    in.field(u"process", record.process);
    in.field(u"total", record.total);
    in.field(u"color", record.color);
    in.field(u"num", record.num);
    in.field(u"name", record.name);
    in.field(u"id", record.id);
    in.field(u"state", record.state);
    in.field(u"lesson_id", record.lessonId);
    return record;
}

QJsonObject StatisticsResponseV3MemberStatistics::toJson() const
{
    return JsonFieldWriter()
        .add(u"member_id", memberId)
        .add(u"process", process)
        .add(u"total", total)
        .add(u"color", color)
        .add(u"num", num)
        .add(u"name", name)
        .add(u"id", id)
        .add(u"state", state)
        .add(u"lesson_id", lessonId)
        .object();
}
