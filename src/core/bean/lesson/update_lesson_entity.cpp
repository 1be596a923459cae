/*
 * Reads and writes the reply to a lesson change, with the lesson and the student states nested
 * inside it.
 */
#include "core/bean/lesson/update_lesson_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"
#include "core/json/json_read.h"

UpdateLessonEntity UpdateLessonEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    UpdateLessonEntity reply;
    // Judged by isSuccess from the raw value, while the lesson below goes through the field
    // reader.
    reply.result = JsonRead::isSuccess(json.value(u"result"));
    in.field(u"lessonEntity", reply.lessonEntity);
    // One student that cannot be read never costs the others.
    in.entries(u"lessonStateEntities", reply.lessonStateEntities);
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
