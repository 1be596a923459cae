/*
 * Maps a range load between JSON and its two optional lists. The excluded occurrences have the
 * same element type as in FirstLoadLessonEntity but travel under the shorter key "exceptDatetime",
 * so the two replies are not interchangeable.
 */
#include "core/bean/lesson/home_normal_lesson_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

HomeNormalLessonEntity HomeNormalLessonEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    HomeNormalLessonEntity reply;
    in.field(u"exceptDatetime", reply.exceptDatetime);
    in.field(u"lessons", reply.lessons);
    return reply;
}

QJsonObject HomeNormalLessonEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"exceptDatetime", exceptDatetime)
        .add(u"lessons", lessons)
        .object();
}
