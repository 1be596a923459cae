/*
 * Groups the list of students' rows with a single set of money figures.
 */
#pragma once

#include "core/bean/payment/statistics_response_v2_member_statistics.h"
#include "core/bean/payment/statistics_response_v2_payment_statistics.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The older statistics reply; no request reads it.
class StatisticsResponseV2Entity {
public:
    static constexpr const char *typeName = "StatisticsResponseV2Entity";

    static StatisticsResponseV2Entity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // A plain list cannot show whether rows were missing or just none, whereas paymentStatistics
    // can be unset.
    QList<StatisticsResponseV2MemberStatistics> memberStatistics;
    std::optional<StatisticsResponseV2PaymentStatistics> paymentStatistics;
};
