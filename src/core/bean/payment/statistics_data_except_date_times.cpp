/*
 * Maps a lesson id and its list of date texts to and from JSON. The dates stay strings here, with
 * no parsing or change of time zone.
 */
#include "core/bean/payment/statistics_data_except_date_times.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

StatisticsDataExceptDateTimes StatisticsDataExceptDateTimes::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    StatisticsDataExceptDateTimes record;
    in.field(u"lessonId", record.lessonId);
    in.field(u"datetimes", record.datetimes);
    return record;
}

QJsonObject StatisticsDataExceptDateTimes::toJson() const
{
    return JsonFieldWriter().add(u"lessonId", lessonId).add(u"datetimes", datetimes).object();
}
