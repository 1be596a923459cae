/*
 * Maps a platform name, in any letter case, to its display text and to the choice between computer
 * and phone.
 */
#include "ui/device/device_platform.h"

QString DevicePlatform::label(const QString &platform)
{
    const QString key = platform.toLower();
    if (key == QLatin1String("android"))
        return QStringLiteral("Android");
    if (key == QLatin1String("ios"))
        return QStringLiteral("iPhone/iPad");
    if (key == QLatin1String("windows"))
        return QStringLiteral("Windows");
    if (key == QLatin1String("macos"))
        return QStringLiteral("macOS");
    // Linux has no branch above, so "linux" comes back unchanged, in the letter case received.
    return platform;
}

bool DevicePlatform::isComputer(const QString &platform)
{
    const QString key = platform.toLower();
    return key == QLatin1String("windows") || key == QLatin1String("macos")
           || key == QLatin1String("linux");
}
