#pragma once

#include <QString>

// Preference keys of the app frame, session and sign-in.
namespace FramePrefs {
inline const QString isAgreePrivacy = QStringLiteral("isAgreePrivacy");
inline const QString identity = QStringLiteral("identity");
inline const QString needUploadData = QStringLiteral("needUploadData");
inline const QString firstOpenDate = QStringLiteral("firstOpenDate");
inline const QString desktopWindowWidth = QStringLiteral("desktopWindowWidth");
inline const QString desktopWindowHeight = QStringLiteral("desktopWindowHeight");
inline const QString isDarkMode = QStringLiteral("isDarMode");
inline const QString userToken = QStringLiteral("userToken");
inline const QString deviceId = QStringLiteral("deviceId");
inline const QString deviceSessionReadyMarker = QStringLiteral("deviceSessionReadyMarker");
inline const QString secureStorageMigratedPrefix = QStringLiteral("secureStorageMigrated.");
inline const QString createDate = QStringLiteral("createDate");
inline const QString userId = QStringLiteral("userId");
inline const QString userName = QStringLiteral("userName");
// Whether the service at an address honours write keys, as learnt from its answers:
// "<address>\n1" or "<address>\n0".
inline const QString serviceHonoursWriteKeys = QStringLiteral("serviceHonoursWriteKeys");
// Whether the SMS help dialog follows every resend countdown; nothing here writes it.
inline const QString showSmsAlert = QStringLiteral("showSmsAlert");
} // namespace FramePrefs
