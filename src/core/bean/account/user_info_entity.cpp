#include "core/bean/account/user_info_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

UserInfoEntity UserInfoEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    UserInfoEntity user;
    in.required(u"id", user.id);
    in.required(u"username", user.username);
    in.field(u"mobile", user.mobile);
    in.required(u"createDate", user.createDate);
    in.field(u"avatar", user.avatar);
    in.field(u"openId", user.openId);
    in.field(u"appleId", user.appleId);
    in.field(u"email", user.email);
    return user;
}

QJsonObject UserInfoEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"id", id)
        .add(u"username", username)
        .add(u"mobile", mobile)
        .add(u"createDate", createDate)
        .add(u"avatar", avatar)
        .add(u"openId", openId)
        .add(u"appleId", appleId)
        .add(u"email", email)
        .object();
}
