#pragma once

#include <QString>

// How a device session's platform is shown.
namespace DevicePlatform {
// "Android", "iPhone/iPad", "Windows", "macOS"; any other value as received.
QString label(const QString &platform);
// Windows, macOS and Linux get a computer icon, everything else a phone.
bool isComputer(const QString &platform);
} // namespace DevicePlatform
