#pragma once

#include "core/bean/account/device_session_info.h"

#include <QList>

// The account's device sessions and how many may be signed in at once.
struct DeviceSessionOverview {
    static constexpr int defaultMaxDevices = 2;

    int maxDevices = defaultMaxDevices;
    QList<DeviceSessionInfo> sessions;

    // Entries of "sessions" that are not maps are skipped; anything but a list gives none.
    static DeviceSessionOverview fromJson(const QJsonObject &json);
};
