#pragma once

#include "core/bean/lesson/home_normal_lesson_except_datetime.h"
#include "core/bean/lesson/new_lesson_entity.h"

#include <QJsonObject>
#include <QList>
#include <optional>

// A range load of the timetable: the lessons of the range and newly excluded occurrences.
class HomeNormalLessonEntity {
public:
    static constexpr const char *typeName = "HomeNormalLessonEntity";

    std::optional<QList<HomeNormalLessonExceptDatetime>> exceptDatetime;
    std::optional<QList<NewLessonEntity>> lessons;

    static HomeNormalLessonEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
