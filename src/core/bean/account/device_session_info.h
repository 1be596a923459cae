#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// One signed-in device of the account. Reading never fails: every field has a fallback.
struct DeviceSessionInfo {
    QString sessionId;
    QString deviceName;
    QString platform;
    // Milliseconds since the epoch.
    std::optional<qint64> lastActiveTime;
    bool current = false;
    bool legacy = false;

    static DeviceSessionInfo fromJson(const QJsonObject &json);
    // An integer as is; anything else by its text form as a decimal integer, else nothing.
    static std::optional<qint64> toInt(const QJsonValue &value);
};
