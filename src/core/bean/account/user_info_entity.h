#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The signed-in account. A reply without id, username or createDate does not convert,
// so nothing downstream ever reads those fields unset.
struct UserInfoEntity {
    static constexpr const char *typeName = "UserInfoEntity";

    std::optional<QString> id;
    std::optional<QString> username;
    std::optional<QString> mobile;
    // Milliseconds since the epoch, as text.
    std::optional<QString> createDate;
    std::optional<QString> avatar;
    std::optional<QString> openId;
    std::optional<QString> appleId;
    std::optional<QString> email;

    static UserInfoEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
