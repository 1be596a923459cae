#pragma once

#include "core/bean/account/device_login_limit.h"
#include "core/bean/account/device_session_overview.h"
#include "core/service/device_login_attempt.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

// Sign-in bound to this device, and the account's device sessions. Failures are
// ApiExceptions raised to the caller.
class DeviceSessionService {
public:
    // Posts the sign-in body (already holding the device fields) and stores the token with
    // its ready marker; at the device limit the user picks a session to sign out.
    static QCoro::Task<DeviceLoginAttempt> login(QString path, QJsonObject body);
    static QCoro::Task<DeviceSessionOverview> getSessions();
    static QCoro::Task<void> removeDevice(QString sessionId);
    static QCoro::Task<void> logoutAll();

    // Hides the loading overlay and asks the user which session to sign out; nothing when
    // declined (or when no dialog is registered).
    static QCoro::Task<std::optional<QString>> chooseReplacement(DeviceLoginLimit limit);
    // The overlay shown while the chosen session is being replaced.
    static void showSwitchingOverlay();

private:
    static QCoro::Task<DeviceLoginAttempt> replaceAtLimit(DeviceLoginLimit limit);
    static QCoro::Task<void> saveLoginSession(LoginResponseEntity response);
};
