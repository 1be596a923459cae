#pragma once

#include "core/bean/account/login_response_entity.h"

#include <optional>

// A sign-in that did not fail: it either stored its token, or the user closed the
// device-limit dialog without choosing.
struct DeviceLoginAttempt {
    std::optional<LoginResponseEntity> response;
    bool cancelled = false;

    static DeviceLoginAttempt success(LoginResponseEntity response)
    {
        return DeviceLoginAttempt{std::move(response), false};
    }
    static DeviceLoginAttempt cancelledAttempt() { return DeviceLoginAttempt{std::nullopt, true}; }
};
