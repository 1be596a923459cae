/*
 * Holds a lesson row in which each field is optional, so an unset value stays distinct from a zero
 * or an empty text.
 */
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// A lesson row of the older range reply; its times are texts. Registered only.
class HomeNormalLessonLessons {
public:
    static constexpr const char *typeName = "HomeNormalLessonLessons";

    // Kept as raw JSON, like the other QJsonValue fields, so no single type is imposed on it; a
    // user has to check the kind of value before reading it.
    std::optional<QJsonValue> note;
    std::optional<QString> color;
    std::optional<QJsonValue> recurrenceRule;
    std::optional<int> type;
    std::optional<QString> title;
    std::optional<QString> recurrenceId;
    std::optional<int> states;
    std::optional<int> isDeleted;
    std::optional<QString> userId;
    std::optional<double> lessonHour;
    std::optional<QJsonValue> recurrenceEndData;
    std::optional<QString> startTime;
    std::optional<QString> id;
    std::optional<QString> endTime;
    std::optional<QString> memberIds;
    std::optional<QJsonValue> memberId;

    static HomeNormalLessonLessons fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
