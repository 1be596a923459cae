/*
 * Stores, replaces, checks and clears the user token through the StorageService found in the
 * ServiceLocator, adding this device's identifier where the store ties a token to a device. With
 * no store registered nothing is thrown here: saving and clearing give false, a replacement gives
 * failed, and a token counts as not ready.
 */
#include "core/service/device_session_ready_service.h"

#include "core/app/service_locator.h"
#include "core/util/device_util.h"

DeviceSessionReadyService &DeviceSessionReadyService::instance()
{
    static DeviceSessionReadyService service;
    return service;
}

QCoro::Task<bool> DeviceSessionReadyService::saveReadyToken(QString token)
{
    StorageService *storage = locate<StorageService>();
    if (!storage)
        co_return false;
    co_return co_await storage->setReadyUserToken(DeviceUtil::deviceId(), token);
}

QCoro::Task<UserTokenCompareAndSetResult>
DeviceSessionReadyService::replaceReadyTokenIfCurrent(QString expectedToken, QString newToken)
{
    StorageService *storage = locate<StorageService>();
    if (!storage)
        co_return UserTokenCompareAndSetResult::failed;
    co_return co_await storage->compareAndSetReadyUserToken(DeviceUtil::deviceId(), expectedToken,
                                                            newToken);
}

bool DeviceSessionReadyService::isReadyForToken(const QString &token) const
{
    StorageService *storage = locate<StorageService>();
    return storage && storage->isDeviceSessionReady(DeviceUtil::deviceId(), token);
}

// Hands the store the token alone, without the device identifier the other operations pass along.
QCoro::Task<bool> DeviceSessionReadyService::clearTokenIfCurrent(QString token)
{
    StorageService *storage = locate<StorageService>();
    if (!storage)
        co_return false;
    co_return co_await storage->clearUserTokenIfCurrent(token);
}
