#pragma once

#include "core/bean/duration_bean.h"
#include "core/bean/lesson/new_lesson_entity.h"
#include "core/util/recurrence_properties.h"

#include <QColor>
#include <QDateTime>
#include <memory>
#include <optional>

// What one tab of the new-lesson page holds. The tab writes into it as the tutor edits and
// the save turns it into a lesson; it outlives the tab's widgets.
class LessonForm {
public:
    enum Type { single = 0, multiple = 1, temporary = 2 };
    static constexpr double minLessonHour = 0.0;
    static constexpr double maxLessonHour = 10.0;

    LessonForm(QDateTime startDateTime, int type);

    // Nothing, with a toast, when the tab lacks its students or the repeat cannot be written
    // as a rule; nothing for an unknown type.
    std::optional<NewLessonEntity> generateLesson() const;
    std::optional<NewLessonEntity> createLesson(bool needMembers) const;

    int type;
    // The chosen students' ids joined by ","; absent while none is chosen.
    std::optional<QString> memberIds;
    QDateTime startDateTime;
    DurationBean durationBean;
    bool isRecurrence = false;
    // The same object the repeat editors change in place.
    std::shared_ptr<RecurrenceProperties> recurrenceProperties;
    std::optional<QString> title;
    QColor color = QColor::fromRgba(NewLessonEntity::defaultColor);
    double lessonHour = 1.0;
    // Absent: no reminder.
    std::optional<int> reminderMinutes;
};
