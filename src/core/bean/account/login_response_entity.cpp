#include "core/bean/account/login_response_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

LoginResponseEntity LoginResponseEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    LoginResponseEntity response;
    in.field(u"token", response.token);
    in.field(u"expire", response.expire);
    in.field(u"createDate", response.createDate);
    return response;
}

QJsonObject LoginResponseEntity::toJson() const
{
    return JsonFieldWriter()
        .add(u"token", token)
        .add(u"expire", expire)
        .add(u"createDate", createDate)
        .object();
}
