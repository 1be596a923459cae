/*
 * Holds the device identifier and name in one state shared by the whole process and writes them
 * into request bodies. Until init() has run, the identifier is empty and the name is the default.
 * init() takes the identifier from storage or makes one, and accepts a new one only after it has
 * been flushed to disk. Request bodies get whatever the state holds at that moment.
 */
#include "core/util/device_util.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/storage_service.h"

#include <QRandomGenerator>
#include <QSysInfo>

namespace {
struct DeviceState {
    QString id;
    QString name = QStringLiteral("windows");
    std::function<QString()> hostNameReader;
};

DeviceState &deviceState()
{
    static DeviceState device;
    return device;
}

QString readComputerName()
{
    const auto &reader = deviceState().hostNameReader;
    // Trimmed before the check, so a name made only of blanks also falls back to "windows".
    const QString name = (reader ? reader() : QSysInfo::machineHostName()).trimmed();
    return name.isEmpty() ? QStringLiteral("windows") : name;
}
} // namespace

QString DeviceUtil::deviceId()
{
    return deviceState().id;
}

QString DeviceUtil::deviceName()
{
    return deviceState().name;
}

// The time 1000 gives "3e8-" and 16 hex digits. The eight random bytes keep identifiers made in
// the same millisecond apart in practice.
QString DeviceUtil::makeDeviceId(qint64 nowMs)
{
    quint8 bytes[8];
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes), 2);
    return QString::number(nowMs, 16) + QLatin1Char('-')
           + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), 8).toHex());
}

QCoro::Task<bool> DeviceUtil::init()
{
    StorageService *storage = locate<StorageService>();
    deviceState().id = storage ? storage->getString(FramePrefs::deviceId) : QString();
    if (deviceState().id.isEmpty()) {
        const QString made = makeDeviceId(Clock::system().nowMs());
        deviceState().id = made;
        bool saved = false;
        // Kept for every later run, so on disk before it is used.
        if (storage && co_await storage->setString(FramePrefs::deviceId, made))
            saved = co_await storage->flushed();
        // Reached with no storage or after a failed write or flush. The identifier is dropped, so
        // a later init() looks in storage again instead of using one that was not kept.
        if (!saved) {
            deviceState().id.clear();
            co_return false;
        }
    }
    deviceState().name = readComputerName();
    co_return true;
}

void DeviceUtil::appendTo(QJsonObject &body)
{
    body.insert(QStringLiteral("deviceId"), deviceId());
    body.insert(QStringLiteral("deviceType"), QStringLiteral("pc"));
    body.insert(QStringLiteral("deviceName"), deviceName());
    body.insert(QStringLiteral("os"), QStringLiteral("windows"));
}

void DeviceUtil::setHostNameReaderForTesting(std::function<QString()> reader)
{
    deviceState().hostNameReader = std::move(reader);
}

void DeviceUtil::resetForTesting()
{
    // Also drops a replaced host-name reader, so the next init() asks the system again.
    deviceState() = DeviceState{};
}
