#pragma once

#include "core/service/storage_service.h"

#include <QCoro/QCoroTask>
#include <QString>

// The session code's view of the ready marker: every token operation tied to this device's
// identifier, so callers deal in tokens only. The store is looked up on each use.
class DeviceSessionReadyService {
public:
    static DeviceSessionReadyService &instance();

    QCoro::Task<bool> saveReadyToken(QString token);
    QCoro::Task<UserTokenCompareAndSetResult> replaceReadyTokenIfCurrent(QString expectedToken,
                                                                        QString newToken);
    bool isReadyForToken(const QString &token) const;
    QCoro::Task<bool> clearTokenIfCurrent(QString token);
};
