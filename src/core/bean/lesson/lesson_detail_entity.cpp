/*
 * Maps the lesson detail between JSON and its lesson and student list. The two parts are read by
 * different calls: the lesson as one field, the students entry by entry. Using field() for the
 * students would give up the per-entry tolerance.
 */
#include "core/bean/lesson/lesson_detail_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

LessonDetailEntity LessonDetailEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    LessonDetailEntity detail;
    in.field(u"lesson", detail.lesson);
    // One student that cannot be read never costs the others.
    in.entries(u"lessonMemberStateEntities", detail.lessonMemberStateEntities);
    return detail;
}

QJsonObject LessonDetailEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"lesson", lesson)
        .add(u"lessonMemberStateEntities", lessonMemberStateEntities)
        .object();
}
