/*
 * Holds amounts as doubles and counts as 64-bit integers. All start at 0, so a 0 may mean either a
 * real zero or a figure never filled.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The money figures of the older statistics reply.
class StatisticsResponseV2PaymentStatistics {
public:
    static constexpr const char *typeName = "StatisticsResponseV2PaymentStatistics";

    static StatisticsResponseV2PaymentStatistics fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    double totalAmount = 0;
    double incomeAmount = 0;
    double returnAmount = 0;
    qint64 incomeCount = 0;
    qint64 returnCount = 0;
};
