/*
 * Copies an older lesson row between JSON and its optional fields, one key per field in both
 * directions. A new field needs a line in fromJson and one in toJson, or it is lost when a row is
 * read and written again.
 */
#include "core/bean/lesson/home_normal_lesson_lessons.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

HomeNormalLessonLessons HomeNormalLessonLessons::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    HomeNormalLessonLessons row;
    in.field(u"note", row.note);
    in.field(u"color", row.color);
    in.field(u"recurrenceRule", row.recurrenceRule);
    in.field(u"type", row.type);
    in.field(u"title", row.title);
    in.field(u"recurrenceId", row.recurrenceId);
    in.field(u"states", row.states);
    in.field(u"isDeleted", row.isDeleted);
    // This key and "recurrence_end_data" use underscores, unlike the field names they fill. The
    // spelling has to match in toJson.
    in.field(u"user_id", row.userId);
    in.field(u"lessonHour", row.lessonHour);
    in.field(u"recurrence_end_data", row.recurrenceEndData);
    in.field(u"startTime", row.startTime);
    in.field(u"id", row.id);
    in.field(u"endTime", row.endTime);
    // "memberIds" and "memberId" are separate keys with different types: the first is read as a
    // text, the second is kept as a raw JSON value. Neither is derived from the other here.
    in.field(u"memberIds", row.memberIds);
    in.field(u"memberId", row.memberId);
    return row;
}

QJsonObject HomeNormalLessonLessons::toJson() const
{
    return JsonFieldWriter()
        .add(u"note", note)
        .add(u"color", color)
        .add(u"recurrenceRule", recurrenceRule)
        .add(u"type", type)
        .add(u"title", title)
        .add(u"recurrenceId", recurrenceId)
        .add(u"states", states)
        .add(u"isDeleted", isDeleted)
        .add(u"user_id", userId)
        .add(u"lessonHour", lessonHour)
        .add(u"recurrence_end_data", recurrenceEndData)
        .add(u"startTime", startTime)
        .add(u"id", id)
        .add(u"endTime", endTime)
        .add(u"memberIds", memberIds)
        .add(u"memberId", memberId)
        .object();
}
