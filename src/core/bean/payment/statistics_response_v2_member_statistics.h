/*
 * Holds one student's row with mostly plain fields that start at a default; the two hour figures
 * are optional.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One student's hours in the list of all students' hours.
class StatisticsResponseV2MemberStatistics {
public:
    static constexpr const char *typeName = "StatisticsResponseV2MemberStatistics";

    static StatisticsResponseV2MemberStatistics fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    QString memberId;
    std::optional<double> process;
    std::optional<double> total;
    QString color;
    // Text, though process and total are numbers; a new row starts at "0".
    QString num = QStringLiteral("0");
    QString name;
    QString id;
    bool state = false;
    QString lessonId;
};
