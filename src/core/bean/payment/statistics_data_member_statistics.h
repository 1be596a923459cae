/*
 * Holds one row whose figures, such as process and total, are kept as optional text. The
 * MemberStatisticsFields templates use these member names directly, so renaming one here stops
 * them from compiling for this row.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One student's row of the oldest statistics reply; no screen reads it.
class StatisticsDataMemberStatistics {
public:
    static constexpr const char *typeName = "StatisticsDataMemberStatistics";

    static StatisticsDataMemberStatistics fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    std::optional<QString> memberId;
    std::optional<QString> process;
    std::optional<QString> total;
    std::optional<QString> color;
    std::optional<QString> num;
    std::optional<QString> name;
    std::optional<QString> id;
    std::optional<bool> state;
    std::optional<QString> lessonId;
};
