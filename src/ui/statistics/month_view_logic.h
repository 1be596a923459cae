#pragma once

#include "ui/statistics/base_statistics_view_logic.h"

// The month period: the current or picked month, from its 1st at 00:00:00 to its last day at 23:59:59.
class MonthViewLogic : public BaseStatisticsViewLogic {
    Q_OBJECT
public:
    explicit MonthViewLogic(const Clock &clock, QObject *parent = nullptr);

    void onInit() override;
    void selectedDateTime() override;
    QString periodSubTitle() const override;
};
