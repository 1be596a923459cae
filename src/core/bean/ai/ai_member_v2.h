#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A student as the assistant sees it.
class AiMemberV2 {
public:
    AiMemberV2() = default;
    AiMemberV2(QString id, QString name, std::optional<QString> avatar = std::nullopt,
               QStringList tags = {});

    static AiMemberV2 fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // The object elements with a non-empty id, the first of each id only, in order.
    static QList<AiMemberV2> uniqueList(const QJsonValue &value);

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const std::optional<QString> &avatar() const { return m_avatar; }
    const QStringList &tags() const { return m_tags; }

    bool operator==(const AiMemberV2 &) const = default;

private:
    QString m_id;
    QString m_name;
    std::optional<QString> m_avatar;
    QStringList m_tags;
};
