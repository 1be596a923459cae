#pragma once

#include "core/bean/lesson/lesson_member_state_entity.h"
#include "core/bean/lesson/new_lesson_entity.h"

#include <QJsonObject>
#include <QList>
#include <optional>

// The lesson detail: the lesson and its students with their states.
class LessonDetailEntity {
public:
    static constexpr const char *typeName = "LessonDetailEntity";

    // Absent when the reply's lesson cannot be read; the detail then shows its error state.
    std::optional<NewLessonEntity> lesson;
    std::optional<QList<LessonMemberStateEntity>> lessonMemberStateEntities;

    static LessonDetailEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
