#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The excluded occurrences of one series: their starts as millisecond texts.
class HomeNormalLessonExceptDatetime {
public:
    static constexpr const char *typeName = "HomeNormalLessonExceptDatetime";

    // Both come with every entry; an entry without them is left out by its users.
    std::optional<QString> lessonId;
    std::optional<QList<QString>> datetimes;

    static HomeNormalLessonExceptDatetime fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
