/*
 * Reads and writes one member and turns a JSON array into a list without repeated ids.
 */
#include "core/bean/ai/ai_member_v2.h"

#include "core/bean/ai/ai_json.h"

#include <QSet>

AiMemberV2::AiMemberV2(QString id, QString name, std::optional<QString> avatar, QStringList tags)
    : m_id(std::move(id))
    , m_name(std::move(name))
    , m_avatar(std::move(avatar))
    , m_tags(std::move(tags))
{
}

AiMemberV2 AiMemberV2::fromJson(const QJsonObject &json)
{
    return AiMemberV2(AiJson::text(json.value(u"id")), AiJson::text(json.value(u"name")),
                      AiJson::nullableText(json.value(u"avatar")),
                      AiJson::stringList(json.value(u"tags")));
}

QJsonObject AiMemberV2::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), m_id}, {QStringLiteral("name"), m_name}};
    // A blank avatar was read as unset, so its key is left out here.
    if (m_avatar)
        json.insert(u"avatar", *m_avatar);
    if (!m_tags.isEmpty())
        json.insert(u"tags", QJsonArray::fromStringList(m_tags));
    return json;
}

QList<AiMemberV2> AiMemberV2::uniqueList(const QJsonValue &value)
{
    QList<AiMemberV2> result;
    QSet<QString> seen;
    const QList<AiMemberV2> all = AiJson::objectList<AiMemberV2>(value);
    for (const AiMemberV2 &member : all) {
        // The first entry of an id wins: ids a, b, a give the first a and then b. Entries without
        // an id are dropped, since the id is what tells members apart.
        if (member.id().isEmpty() || seen.contains(member.id()))
            continue;
        seen.insert(member.id());
        result.append(member);
    }
    return result;
}
