#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// One student's attendance in one lesson of a statistics period.
class StatisticsResponseV3LessonMemberData {
public:
    static constexpr const char *typeName = "StatisticsResponseV3LessonMemberData";

    static StatisticsResponseV3LessonMemberData fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    std::optional<QString> memberName;
    std::optional<double> reduceHour;
    std::optional<qint64> billingType; // 1 billed to a subscription, else to hours
    std::optional<QString> subscriptionId;
    std::optional<qint64> state; // 1 signed in
    std::optional<QJsonValue> reason; // kept as sent; in practice the absence reason text
    std::optional<qint64> lessonId;
};
