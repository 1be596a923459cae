#pragma once

#include <QString>

// Preference keys of the recruiting screens.
namespace RecruitPrefs {
// Whether the recruiting home has offered its tutorial once.
inline const QString tutorialPromptShown = QStringLiteral("recruitTutorialPromptShown");
} // namespace RecruitPrefs
