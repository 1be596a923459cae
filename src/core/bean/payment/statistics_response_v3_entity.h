/*
 * Groups the three parts of a period's statistics, each optional on its own.
 */
#pragma once

#include "core/bean/payment/statistics_response_v3_lesson_member_data.h"
#include "core/bean/payment/statistics_response_v3_member_statistics.h"
#include "core/bean/payment/statistics_response_v3_payment_statistics.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The figures of one statistics period.
class StatisticsResponseV3Entity {
public:
    static constexpr const char *typeName = "StatisticsResponseV3Entity";

    static StatisticsResponseV3Entity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // Since the list itself is optional, code must test it before use, and an unset list stays
    // distinct from an empty one. The same holds for lessonMemberData.
    std::optional<QList<StatisticsResponseV3MemberStatistics>> memberStatistics;
    std::optional<StatisticsResponseV3PaymentStatistics> paymentStatistics;
    std::optional<QList<StatisticsResponseV3LessonMemberData>> lessonMemberData;
};
