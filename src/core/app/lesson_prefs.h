#pragma once

#include <QString>

// Preference keys of adding and finishing lessons.
namespace LessonPrefs {
// Whether saving a new lesson first warns of lessons at the same time (default true).
inline const QString alertLessonTimeRepeat = QStringLiteral("ALERT_LESSON_TIME_REPEAT");
// Whether a lesson may be finished when a student's hours do not cover the deduction
// (default true).
inline const QString allowFinishWhenInsufficientHours = QStringLiteral("allowFinishWhenInsufficientHours");
} // namespace LessonPrefs
