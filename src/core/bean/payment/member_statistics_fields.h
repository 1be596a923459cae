#pragma once

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

#include <QJsonObject>

// The keys of one student's row in the statistics replies, shared by every version of the row;
// each version keeps its own field types.
namespace MemberStatisticsFields {
template <class Row>
Row read(const QJsonObject &json)
{
    JsonFieldReader in(json);
    Row row;
    in.field(u"member_id", row.memberId);
    in.field(u"process", row.process);
    in.field(u"total", row.total);
    in.field(u"color", row.color);
    in.field(u"num", row.num);
    in.field(u"name", row.name);
    in.field(u"id", row.id);
    in.field(u"state", row.state);
    in.field(u"lesson_id", row.lessonId);
    return row;
}

template <class Row>
QJsonObject write(const Row &row)
{
    return JsonFieldWriter()
        .add(u"member_id", row.memberId)
        .add(u"process", row.process)
        .add(u"total", row.total)
        .add(u"color", row.color)
        .add(u"num", row.num)
        .add(u"name", row.name)
        .add(u"id", row.id)
        .add(u"state", row.state)
        .add(u"lesson_id", row.lessonId)
        .object();
}
} // namespace MemberStatisticsFields
