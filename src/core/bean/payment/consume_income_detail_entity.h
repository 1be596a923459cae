/*
 * Declares a plain record of optionals, so that an absent figure stays distinct from a real 0.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One lesson's consumed income for one student.
class ConsumeIncomeDetailEntity {
public:
    static constexpr const char *typeName = "ConsumeIncomeDetailEntity";

    static ConsumeIncomeDetailEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    std::optional<QString> lessonId;
    std::optional<QString> title;
    std::optional<qint64> memberId;
    std::optional<QString> memberName;
    std::optional<qint64> startTime; // milliseconds since the epoch
    std::optional<double> reduceHour;
    // Carried as received: nothing in this class derives it from reduceHour and unitPrice or
    // checks that the three agree.
    std::optional<double> amount;
    std::optional<double> unitPrice;
};
