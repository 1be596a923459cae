#pragma once

#include <QString>

// Preference keys of the ad layer's counters and the forced platform.
namespace AdPrefs {
inline const QString finishLessonAdDateCount = QStringLiteral("finishLessonAdDateCount");
inline const QString finishLessonAdLastTime = QStringLiteral("finishLessonAdLastTime");
inline const QString splashAdShowDateTime = QStringLiteral("splashAdShowDateTime");
inline const QString splashAdDateCount = QStringLiteral("splashAdDateCount");
inline const QString adForcedPlatform = QStringLiteral("ad_forced_platform");
} // namespace AdPrefs
