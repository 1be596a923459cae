#pragma once

#include <QJsonObject>
#include <optional>

// The reply to a change of one student's state.
class UpdateLessonStudentStateEntity {
public:
    static constexpr const char *typeName = "UpdateLessonStudentStateEntity";

    // 1 when the student is now signed in.
    std::optional<int> state;
    std::optional<double> process;
    std::optional<double> reduceHour;

    static UpdateLessonStudentStateEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
