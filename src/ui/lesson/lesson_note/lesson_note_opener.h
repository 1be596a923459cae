#pragma once

#include "ui/lesson/lesson_note/lesson_note_logic.h"

#include <QVariantMap>

class LessonDetailLogic;

// Opens the note of the lesson a detail shows, without waiting for it to close.
namespace LessonNoteOpener {
// The seven arguments of "/LessonNotePage" for the detail's current lesson; a series'
// occurrence becomes a lesson of its own through the detail before the note's first write.
QVariantMap argumentsFor(LessonDetailLogic &detail);
void open(LessonDetailLogic &detail);
} // namespace LessonNoteOpener
