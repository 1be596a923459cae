#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One student's attendance in one lesson.
class MemberSignItemEntity {
public:
    static constexpr const char *typeName = "MemberSignItemEntity";

    static MemberSignItemEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    std::optional<QString> lessonId;
    std::optional<QString> title;
    std::optional<QString> memberName;
    std::optional<QString> reason; // absence reason text
    std::optional<double> reduceHour;
    std::optional<qint64> billingType; // 1 subscription, else lesson hours
    std::optional<QString> subscriptionId;
    std::optional<qint64> state; // 1 signed in
    std::optional<QString> startTime;
};
