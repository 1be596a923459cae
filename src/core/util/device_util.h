#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>

// The installation's device identity, sent with sign-in bodies and request headers.
class DeviceUtil {
public:
    // "<hex epoch ms>-<16 hex digits>"; empty until init() loaded or made one.
    static QString deviceId();
    // The computer name; "windows" when it cannot be read.
    static QString deviceName();

    // Loads the stored identifier or makes and stores a new one, and reads the computer
    // name. False only when a new identifier could not be saved.
    static QCoro::Task<bool> init();

    // Sets "deviceId", "deviceType", "deviceName" and "os", replacing earlier entries.
    static void appendTo(QJsonObject &body);

    static QString makeDeviceId(qint64 nowMs);

    // Tests cannot rename the machine; this replaces where the computer name comes from.
    static void setHostNameReaderForTesting(std::function<QString()> reader);
    static void resetForTesting();
};
