#pragma once

#include <QCoro/QCoroTask>

// The push service's account binding. Registered in the ServiceLocator only once something
// has created it; there is no push service on this desktop yet.
class PushNotificationService {
public:
    virtual ~PushNotificationService() = default;
    // Removes the signed-in user's alias; failures reach the caller.
    virtual QCoro::Task<void> unbindCurrentUser() = 0;
};
