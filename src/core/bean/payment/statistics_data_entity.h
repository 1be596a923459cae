#pragma once

#include "core/bean/lesson/new_lesson_entity.h"
#include "core/bean/payment/statistics_data_except_date_times.h"
#include "core/bean/payment/statistics_data_member_statistics.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The oldest statistics reply; no request reads it. Its fields stay unset when the reply
// lacks them and are written as null.
class StatisticsDataEntity {
public:
    static constexpr const char *typeName = "StatisticsDataEntity";

    static StatisticsDataEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    std::optional<QString> no;
    std::optional<QString> normal;
    std::optional<QString> deleted;
    std::optional<QList<StatisticsDataExceptDateTimes>> exceptDateTimes;
    std::optional<QString> inClass;
    std::optional<QString> changedOccurrence;
    std::optional<QString> done;
    std::optional<QString> askLeave;
    std::optional<QString> exceptDateTimeCount;
    std::optional<QList<StatisticsDataMemberStatistics>> memberStatistics;
    QList<NewLessonEntity> hasEndDateLoopLessonList;
};
