#pragma once

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// An older student record still known to the registry; no screen creates one.
class NewMemberEntity {
public:
    static constexpr const char *typeName = "NewMemberEntity";

    static NewMemberEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // Computed from the name, not taken from tagIndex.
    QString indexLetter() const;

    bool showIndexHeader = false;
    std::optional<QString> id;
    std::optional<QString> userId;
    std::optional<QString> address;
    std::optional<QString> mobile;
    QColor color = QColor::fromRgba(0xFF2196F3);
    std::optional<QJsonValue> identity;
    std::optional<QString> name;
    std::optional<QString> tagIndex;
    std::optional<QString> createDate;
    std::optional<QJsonValue> avatar;
    std::optional<qint64> isDeleted;
    std::optional<QString> updateDate;
};
