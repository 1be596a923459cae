#include "core/bean/account/login_response_entity.h"

#include "core/http/session_token.h"
#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

LoginResponseEntity LoginResponseEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    LoginResponseEntity response;
    // Only a well-formed token is one; any other value reads as none, so nothing is stored.
    const QJsonValue token = json.value(u"token");
    if (token.isString() && SessionToken::isWellFormed(token.toString()))
        response.token = token.toString();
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
