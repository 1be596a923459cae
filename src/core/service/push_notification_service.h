#pragma once

#include <QCoro/QCoroTask>

// The push service's account binding. Registered in the ServiceLocator only once the
// reminder choice of a new lesson has asked for it (PushAliasService::ensureRegistered).
class PushNotificationService {
public:
    virtual ~PushNotificationService() = default;
    // Binds the stored user id as this installation's alias; failures reach the caller.
    virtual QCoro::Task<void> bindCurrentUser() = 0;
    // Removes the signed-in user's alias; failures reach the caller.
    virtual QCoro::Task<void> unbindCurrentUser() = 0;
    // Whether reminders can reach this installation; asks nothing of the system.
    virtual QCoro::Task<bool> requestAndroidNotificationPermissionForReminder() = 0;
};
