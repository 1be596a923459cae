/*
 * Maps one series' excluded starts between JSON and the entry. The starts stay texts in both
 * directions, so code that compares them with a lesson's time has to convert one side first.
 */
#include "core/bean/lesson/home_normal_lesson_except_datetime.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

HomeNormalLessonExceptDatetime HomeNormalLessonExceptDatetime::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    HomeNormalLessonExceptDatetime entry;
    in.field(u"lessonId", entry.lessonId);
    in.field(u"datetimes", entry.datetimes);
    return entry;
}

QJsonObject HomeNormalLessonExceptDatetime::toJson() const
{
    return JsonFieldWriter().add(u"lessonId", lessonId).add(u"datetimes", datetimes).object();
}
