/*
 * Reads and writes the three figures of a student state reply under the same keys both ways; all
 * are optional, so code that uses them must test for a value first.
 */
#include "core/bean/lesson/update_lesson_student_state_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

UpdateLessonStudentStateEntity UpdateLessonStudentStateEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    UpdateLessonStudentStateEntity reply;
    in.field(u"state", reply.state);
    in.field(u"process", reply.process);
    in.field(u"reduceHour", reply.reduceHour);
    return reply;
}

QJsonObject UpdateLessonStudentStateEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"state", state)
        .add(u"process", process)
        .add(u"reduceHour", reduceHour)
        .object();
}
