#pragma once

#include "core/bean/account/device_login_limit.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// Asks the user which device session to sign out when the account is at its device limit.
// The device-limit dialog registers itself in the ServiceLocator under this interface.
class DeviceLimitPrompt {
public:
    virtual ~DeviceLimitPrompt() = default;

    // The chosen session's id, or nothing when the user declined.
    virtual QCoro::Task<std::optional<QString>> chooseSessionToReplace(DeviceLoginLimit limit) = 0;
};
