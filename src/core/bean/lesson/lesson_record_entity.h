#pragma once

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One past lesson of a student, with that student's attendance and deducted hours.
class LessonRecordEntity {
public:
    static constexpr const char *typeName = "LessonRecordEntity";

    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QColor> color;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    // 1 when the student signed in.
    std::optional<int> state;
    std::optional<double> reduceHour;
    std::optional<QString> reason;
    // 1 when billed by subscription.
    std::optional<int> billingType;

    static LessonRecordEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // Date with weekday, start and end time in the language of the texts; empty without times.
    QString getLessonRecordTimeStr() const;
    // `reduceHour` (0 when absent) in its shortest decimal with at least one digit after the point.
    QString reduceHourText() const;
    bool isSubscription() const { return billingType.value_or(0) == 1; }
    // Hours were deducted: signed in and billed by hours, not by a plan.
    bool deductsHours() const { return state == 1 && !isSubscription(); }
};
