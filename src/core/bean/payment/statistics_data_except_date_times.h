#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Occurrences left out of a series in the oldest statistics reply.
class StatisticsDataExceptDateTimes {
public:
    static constexpr const char *typeName = "StatisticsDataExceptDateTimes";

    static StatisticsDataExceptDateTimes fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    std::optional<QString> lessonId;
    std::optional<QList<QString>> datetimes;
};
