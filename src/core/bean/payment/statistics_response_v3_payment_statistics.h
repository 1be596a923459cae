/*
 * Holds amounts as doubles and counts as 64-bit integers. Each is optional, so callers must choose
 * what an unset figure shows, unlike the V2 class, where it is 0.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The money figures of a statistics period.
class StatisticsResponseV3PaymentStatistics {
public:
    static constexpr const char *typeName = "StatisticsResponseV3PaymentStatistics";

    static StatisticsResponseV3PaymentStatistics fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    std::optional<double> totalAmount;
    std::optional<qint64> returnCount;
    std::optional<double> incomeAmount;
    std::optional<double> consumeIncomeAmount;
    std::optional<qint64> incomeCount;
    std::optional<double> returnAmount;
};
