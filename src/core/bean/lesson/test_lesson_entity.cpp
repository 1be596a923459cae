/*
 * Carries a lesson row between JSON and a record under the same keys in both directions. The times
 * and the color stay text here, so nothing is parsed into a date or a color and the texts are
 * written back as they were read.
 */
#include "core/bean/lesson/test_lesson_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

// Unlike NewLessonEntity::fromJson, this neither insists on the two times nor catches a reader's
// error, so an error the reader raises passes straight to the caller.
TestLessonEntity TestLessonEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    TestLessonEntity row;
    in.field(u"id", row.id);
    in.field(u"memberId", row.memberId);
    in.field(u"startTime", row.startTime);
    in.field(u"endTime", row.endTime);
    in.field(u"recurrenceRule", row.recurrenceRule);
    in.field(u"type", row.type);
    in.field(u"note", row.note);
    in.field(u"states", row.states);
    in.field(u"userId", row.userId);
    in.field(u"recurrenceId", row.recurrenceId);
    in.field(u"recurrenceEndData", row.recurrenceEndData);
    in.field(u"memberIds", row.memberIds);
    in.field(u"title", row.title);
    in.field(u"color", row.color);
    return row;
}

QJsonObject TestLessonEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"id", id)
        .add(u"memberId", memberId)
        .add(u"startTime", startTime)
        .add(u"endTime", endTime)
        .add(u"recurrenceRule", recurrenceRule)
        .add(u"type", type)
        .add(u"note", note)
        .add(u"states", states)
        .add(u"userId", userId)
        .add(u"recurrenceId", recurrenceId)
        .add(u"recurrenceEndData", recurrenceEndData)
        .add(u"memberIds", memberIds)
        .add(u"title", title)
        .add(u"color", color)
        .object();
}
