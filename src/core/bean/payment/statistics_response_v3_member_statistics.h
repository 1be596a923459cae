#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One student's hours in a statistics period.
class StatisticsResponseV3MemberStatistics {
public:
    static constexpr const char *typeName = "StatisticsResponseV3MemberStatistics";

    static StatisticsResponseV3MemberStatistics fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    std::optional<QString> memberId;
    std::optional<double> process; // consumed in all
    std::optional<double> total; // bought in all
    std::optional<QString> color; // ARGB integer text
    std::optional<double> num; // used in the period
    std::optional<QString> name;
    std::optional<QString> id;
    std::optional<qint64> state;
    std::optional<QString> lessonId;
};
