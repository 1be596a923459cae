/*
 * Reads the device limit and sessions through DeviceSessionOverview, so its fallbacks hold here
 * too, and adds the pending token, which stays empty when null or absent.
 */
#include "core/bean/account/device_login_limit.h"

#include "core/json/json_read.h"

DeviceLoginLimit DeviceLoginLimit::fromJson(const QJsonObject &json)
{
    const DeviceSessionOverview overview = DeviceSessionOverview::fromJson(json);
    DeviceLoginLimit limit;
    limit.maxDevices = overview.maxDevices;
    limit.sessions = overview.sessions;
    const QJsonValue pending = json.value(QStringLiteral("pendingToken"));
    if (!pending.isNull() && !pending.isUndefined())
        limit.pendingToken = JsonRead::textForm(pending);
    return limit;
}
