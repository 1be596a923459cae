/*
 * Holds a lesson row whose fields are all optional. Several are kept as raw JSON values instead of
 * C++ types, so code that uses them has to check their JSON type first.
 */
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Another lesson row form with text times. Registered only.
class TestLessonEntity {
public:
    static constexpr const char *typeName = "TestLessonEntity";

    std::optional<QString> id;
    std::optional<QJsonValue> memberId;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<QJsonValue> recurrenceRule;
    std::optional<int> type;
    std::optional<QJsonValue> note;
    std::optional<QJsonValue> states;
    std::optional<QString> userId;
    std::optional<QJsonValue> recurrenceId;
    // Raw JSON here, where NewLessonEntity holds a date for the same key.
    std::optional<QJsonValue> recurrenceEndData;
    std::optional<QJsonValue> memberIds;
    std::optional<QJsonValue> title;
    std::optional<QString> color;

    static TestLessonEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
