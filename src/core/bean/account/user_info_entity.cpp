/*
 * Converts the signed-in account from and to JSON and interprets its creation date. Only id and
 * username are read as required. createDate is kept as the text received, so toJson() writes it
 * back unchanged and createDateMs() parses it anew on each call.
 */
#include "core/bean/account/user_info_entity.h"

#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"

#include <QDateTime>

UserInfoEntity UserInfoEntity::fromJson(const QJsonObject &json)
{
    JsonFieldReader in(json);
    UserInfoEntity user;
    in.required(u"id", user.id);
    in.required(u"username", user.username);
    in.field(u"mobile", user.mobile);
    in.field(u"createDate", user.createDate);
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

std::optional<qint64> UserInfoEntity::createDateMs() const
{
    if (!createDate)
        return std::nullopt;
    const QString text = createDate->trimmed();
    bool isNumber = false;
    // Digits are tried first, so "1735689600000" is returned as it stands and never reaches the
    // date parser.
    const qint64 ms = text.toLongLong(&isNumber);
    if (isNumber)
        return ms;
    // Servers write "2025-01-01 08:00:00" as often as the T form.
    QString iso = text;
    // Index 10 is the place just after "yyyy-MM-dd"; the size check keeps at(10) in range, and a
    // date alone passes unchanged.
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // Without a zone the local one applies: "2025-01-01 08:00:00" at UTC+8 gives 1735689600000.
    return parsed.toMSecsSinceEpoch();
}
