/*
 * Reads one device session from JSON, replacing missing values instead of failing. Texts go
 * through a helper with a fallback, the time through toInt(), which DeviceSessionOverview and thus
 * DeviceLoginLimit also use for the device maximum.
 */
#include "core/bean/account/device_session_info.h"

#include "core/json/json_read.h"

namespace {
QString deviceSessionInfoTextOr(const QJsonValue &value, const QString &fallback)
{
    // Only null and absent values take the fallback; an empty text is not replaced by it.
    return value.isNull() || value.isUndefined() ? fallback : JsonRead::textForm(value);
}
} // namespace

DeviceSessionInfo DeviceSessionInfo::fromJson(const QJsonObject &json)
{
    DeviceSessionInfo info;
    info.sessionId = deviceSessionInfoTextOr(json.value(QStringLiteral("sessionId")), QString());
    info.deviceName = deviceSessionInfoTextOr(json.value(QStringLiteral("deviceName")), QStringLiteral("未知设备"));
    info.platform = deviceSessionInfoTextOr(json.value(QStringLiteral("platform")), QStringLiteral("unknown"));
    info.lastActiveTime = toInt(json.value(QStringLiteral("lastActiveTime")));
    info.current = JsonRead::isTrue(json.value(QStringLiteral("current")));
    info.legacy = JsonRead::isTrue(json.value(QStringLiteral("legacy")));
    return info;
}

// Tries the number itself first, then its text: 5 and "5" both give 5, while "12.5" and "abc" give
// nothing.
std::optional<qint64> DeviceSessionInfo::toInt(const QJsonValue &value)
{
    // Whole decimals such as 3.0 count as integers too.
    if (JsonRead::isInteger(value))
        return value.toInteger();
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    bool ok = false;
    const qint64 parsed = JsonRead::textForm(value).toLongLong(&ok, 10);
    // The flag decides, not the number, because a failed parse also yields 0.
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}
