/*
 * Maps a student record to and from JSON and derives its index letter from the name. Both
 * directions list the same twelve keys by hand, so a new field has to be added to each.
 * showIndexHeader is in neither list and is lost in a round trip.
 */
#include "core/bean/member/new_member_entity.h"

#include "core/bean/member/pinyin_initial.h"
#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

NewMemberEntity NewMemberEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    NewMemberEntity entity;
    in.field(u"id", entity.id);
    in.field(u"userId", entity.userId);
    in.field(u"address", entity.address);
    in.field(u"mobile", entity.mobile);
    in.field(u"color", entity.color);
    // Held as a raw JSON value, like avatar below, so no text or number type is imposed on it
    // here.
    in.field(u"identity", entity.identity);
    in.field(u"name", entity.name);
    in.field(u"tagIndex", entity.tagIndex);
    in.field(u"createDate", entity.createDate);
    in.field(u"avatar", entity.avatar);
    in.field(u"isDeleted", entity.isDeleted);
    in.field(u"updateDate", entity.updateDate);
    return entity;
}

QJsonObject NewMemberEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"id", id)
        .add(u"userId", userId)
        .add(u"address", address)
        .add(u"mobile", mobile)
        .add(u"color", color)
        .add(u"identity", identity)
        .add(u"name", name)
        .add(u"tagIndex", tagIndex)
        .add(u"createDate", createDate)
        .add(u"avatar", avatar)
        .add(u"isDeleted", isDeleted)
        .add(u"updateDate", updateDate)
        .object();
}

QString NewMemberEntity::indexLetter() const
{
    // An absent name is passed on as an empty one and gives "#"; so does a name of blanks, since
    // the lookup trims first.
    return PinyinInitial::of(name.value_or(QString()));
}
