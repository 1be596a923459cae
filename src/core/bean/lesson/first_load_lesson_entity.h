#pragma once

#include "core/bean/lesson/home_normal_lesson_except_datetime.h"
#include "core/bean/lesson/new_lesson_entity.h"

#include <QJsonObject>
#include <QList>
#include <optional>

// The timetable's first load: the schedule's series, the lessons of the range and each
// series' excluded occurrences.
class FirstLoadLessonEntity {
public:
    static constexpr const char *typeName = "FirstLoadLessonEntity";

    std::optional<QList<NewLessonEntity>> loopLessonList;
    std::optional<QList<NewLessonEntity>> normalLessonList;
    std::optional<QList<HomeNormalLessonExceptDatetime>> exceptDatetimeGroupByLessonIds;

    static FirstLoadLessonEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
