/*
 * Maps the timetable's first load between JSON and its three optional lists. fromJson and toJson
 * use the same key texts, so a renamed key must change in both or a written object no longer reads
 * back.
 */
#include "core/bean/lesson/first_load_lesson_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

FirstLoadLessonEntity FirstLoadLessonEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    FirstLoadLessonEntity reply;
    // The target's type tells the reader what to convert to, here a list of lessons, so changing a
    // field's type in the header also changes how its key is read.
    in.field(u"loopLessonList", reply.loopLessonList);
    in.field(u"normalLessonList", reply.normalLessonList);
    in.field(u"exceptDatetimeGroupByLessonIds", reply.exceptDatetimeGroupByLessonIds);
    return reply;
}

QJsonObject FirstLoadLessonEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"loopLessonList", loopLessonList)
        .add(u"normalLessonList", normalLessonList)
        .add(u"exceptDatetimeGroupByLessonIds", exceptDatetimeGroupByLessonIds)
        .object();
}
