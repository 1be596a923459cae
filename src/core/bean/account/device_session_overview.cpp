/*
 * Collects the account's sessions and device maximum from JSON, keeping the defaults for whatever
 * cannot be used.
 */
#include "core/bean/account/device_session_overview.h"

#include <QJsonArray>
#include <limits>

DeviceSessionOverview DeviceSessionOverview::fromJson(const QJsonObject &json)
{
    DeviceSessionOverview overview;
    const QJsonValue sessions = json.value(QStringLiteral("sessions"));
    if (sessions.isArray()) {
        for (const QJsonValue &entry : sessions.toArray())
            if (entry.isObject())
                overview.sessions.append(DeviceSessionInfo::fromJson(entry.toObject()));
    }
    const auto maxDevices = DeviceSessionInfo::toInt(json.value(QStringLiteral("maxDevices")));
    // toInt() gives 64 bits, so the range is checked before narrowing: 3000000000 does not fit an
    // int and leaves the default of 2 in place.
    if (maxDevices && *maxDevices >= std::numeric_limits<int>::min()
        && *maxDevices <= std::numeric_limits<int>::max())
        overview.maxDevices = int(*maxDevices);
    return overview;
}
