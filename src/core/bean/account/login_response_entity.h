#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The reply of a sign-in, a device replacement or a legacy migration.
struct LoginResponseEntity {
    static constexpr const char *typeName = "LoginResponseEntity";

    // Empty or absent means the sign-in failed.
    std::optional<QString> token;
    std::optional<qint64> expire;
    // When the account was made, in milliseconds since the epoch.
    std::optional<qint64> createDate;

    static LoginResponseEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
