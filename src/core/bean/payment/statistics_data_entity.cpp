/*
 * Maps the oldest statistics reply between JSON and its record, using the same eleven keys in both
 * directions. Apart from the three lists, each value is held as optional text, counts included, so
 * callers get no numbers from it. The rows inside the lists have classes of their own, which hold
 * the nested keys.
 */
#include "core/bean/payment/statistics_data_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

StatisticsDataEntity StatisticsDataEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    StatisticsDataEntity record;
    in.field(u"no", record.no);
    in.field(u"normal", record.normal);
    in.field(u"deleted", record.deleted);
    in.field(u"exceptDateTimes", record.exceptDateTimes);
    in.field(u"inClass", record.inClass);
    in.field(u"changedOccurrence", record.changedOccurrence);
    in.field(u"done", record.done);
    in.field(u"askLeave", record.askLeave);
    in.field(u"exceptDateTimeCount", record.exceptDateTimeCount);
    in.field(u"memberStatistics", record.memberStatistics);
    // Unlike the two optional lists, this one is a plain QList, so the record cannot tell a
    // missing list from an empty one.
    in.field(u"hasEndDateLoopLessonList", record.hasEndDateLoopLessonList);
    return record;
}

QJsonObject StatisticsDataEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"no", no)
        .add(u"normal", normal)
        .add(u"deleted", deleted)
        .add(u"exceptDateTimes", exceptDateTimes)
        .add(u"inClass", inClass)
        .add(u"changedOccurrence", changedOccurrence)
        .add(u"done", done)
        .add(u"askLeave", askLeave)
        .add(u"exceptDateTimeCount", exceptDateTimeCount)
        .add(u"memberStatistics", memberStatistics)
        .add(u"hasEndDateLoopLessonList", hasEndDateLoopLessonList)
        .object();
}
