#pragma once

#include "core/bean/account/device_session_overview.h"

// A sign-in refused with 4201: the account already uses its maximum number of devices.
struct DeviceLoginLimit {
    int maxDevices = DeviceSessionOverview::defaultMaxDevices;
    QList<DeviceSessionInfo> sessions;
    // Sent back with the chosen session to finish the sign-in; never stored.
    QString pendingToken;

    static DeviceLoginLimit fromJson(const QJsonObject &json);
};
