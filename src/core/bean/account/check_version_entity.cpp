/*
 * Converts a version offer from and to JSON, using the same seven keys both ways, so a key changed
 * in one method must be changed in the other for a round trip to keep its value.
 */
#include "core/bean/account/check_version_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

CheckVersionEntity CheckVersionEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    // Starts with every field unset, so one the reader does not fill stays distinct from a real 0.
    CheckVersionEntity version;
    in.field(u"id", version.id);
    in.field(u"code", version.code);
    in.field(u"msg", version.msg);
    in.field(u"src", version.src);
    in.field(u"isForce", version.isForce);
    in.field(u"channel", version.channel);
    in.field(u"minSupport", version.minSupport);
    return version;
}

QJsonObject CheckVersionEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"id", id)
        .add(u"code", code)
        .add(u"msg", msg)
        .add(u"src", src)
        .add(u"isForce", isForce)
        .add(u"channel", channel)
        .add(u"minSupport", minSupport)
        .object();
}
