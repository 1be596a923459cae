#pragma once

#include <QString>

// Preference keys the mine tab writes beside the frame's user id, name and createDate.
namespace MinePrefs {
inline const QString userAvatar = QStringLiteral("userAvatar");
inline const QString mobile = QStringLiteral("mobile");
} // namespace MinePrefs
