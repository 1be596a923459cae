#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The signed-in account. A reply without id or username does not convert, so nothing
// downstream ever reads those fields unset; older accounts come without createDate.
struct UserInfoEntity {
    static constexpr const char *typeName = "UserInfoEntity";

    std::optional<QString> id;
    std::optional<QString> username;
    std::optional<QString> mobile;
    // Milliseconds since the epoch as digits, or a date-time text.
    std::optional<QString> createDate;
    std::optional<QString> avatar;
    std::optional<QString> openId;
    std::optional<QString> appleId;
    std::optional<QString> email;

    // createDate in milliseconds since the epoch: the digits as they stand, or an ISO-style
    // date and time (local unless it names a zone); nothing when absent or unreadable.
    std::optional<qint64> createDateMs() const;

    static UserInfoEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
