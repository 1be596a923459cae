#pragma once

#include "core/bean/lesson/lesson_member_state_entity.h"
#include "core/bean/lesson/new_lesson_entity.h"

#include <QJsonObject>
#include <QList>
#include <optional>

// The reply to a lesson change: whether it was made, and the lesson as it now stands.
class UpdateLessonEntity {
public:
    static constexpr const char *typeName = "UpdateLessonEntity";

    std::optional<bool> result;
    std::optional<NewLessonEntity> lessonEntity;
    std::optional<QList<LessonMemberStateEntity>> lessonStateEntities;

    static UpdateLessonEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
