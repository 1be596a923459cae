#include "core/bean/lesson/update_lesson_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

UpdateLessonEntity UpdateLessonEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    UpdateLessonEntity reply;
    in.field(u"result", reply.result);
    in.field(u"lessonEntity", reply.lessonEntity);
    in.field(u"lessonStateEntities", reply.lessonStateEntities);
    return reply;
}

QJsonObject UpdateLessonEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"result", result)
        .add(u"lessonEntity", lessonEntity)
        .add(u"lessonStateEntities", lessonStateEntities)
        .object();
}
