#pragma once

#include <QString>

// Preference keys of adding lessons.
namespace LessonPrefs {
// Whether saving a new lesson first warns of lessons at the same time (default true).
inline const QString alertLessonTimeRepeat = QStringLiteral("ALERT_LESSON_TIME_REPEAT");
} // namespace LessonPrefs
