#pragma once

#include <QMetaType>

// What the lesson detail gives its opener when it closes; nothing unless the lesson (or the
// chosen part of its series) was deleted.
enum class LessonDetailResult { deleted };

Q_DECLARE_METATYPE(LessonDetailResult)
