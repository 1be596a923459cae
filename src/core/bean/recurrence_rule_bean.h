#pragma once

#include "core/bean/select_item_bean.h"
#include "core/util/recurrence_properties.h"

#include <QDateTime>

// A repeat preset of the lesson forms: 1 daily, 2 weekly, 3 monthly, 4 yearly, any other
// value custom. The lesson's start names the weekday, day and month of the preset.
class RecurrenceRuleBean : public SelectItemBean {
public:
    RecurrenceRuleBean(int value, QDateTime startDate)
        : value(value), startDate(std::move(startDate)) {}

    QString getValueStr() const override;
    // New properties for a lesson starting at startDate: interval 1, no end.
    RecurrenceProperties createDefaultRecurrenceProperties() const;
    // Sets the preset's type, interval 1 and its day, month or weekday; leaves the rest.
    RecurrenceProperties createRecurrenceProperties(RecurrenceProperties properties) const;

    int value;
    QDateTime startDate;
};
