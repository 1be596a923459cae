#pragma once

#include <QMetaType>

// Marker payloads; the student payloads live beside the student record.
struct LessonEvent {};
struct UserStatusEvent {};

Q_DECLARE_METATYPE(LessonEvent)
Q_DECLARE_METATYPE(UserStatusEvent)
