#pragma once

#include <QString>

// Preference keys of the recruiting screens.
namespace RecruitPrefs {
// Whether the recruiting home has offered its tutorial once.
inline const QString tutorialPromptShown = QStringLiteral("recruitTutorialPromptShown");
// The largest teaching video offered for upload, in megabytes (a desktop file dialog, unlike a
// phone's picker, lets any file through).
inline const QString mediaVideoMaxMegabytes = QStringLiteral("recruitMediaVideoMaxMegabytes");
constexpr qint64 defaultMediaVideoMaxMegabytes = 100;
} // namespace RecruitPrefs
