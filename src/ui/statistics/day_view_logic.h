#pragma once

#include "ui/statistics/base_statistics_view_logic.h"

// The day period: today, or the picked day, from 00:00:00 to 23:59:59.
class DayViewLogic : public BaseStatisticsViewLogic {
    Q_OBJECT
public:
    explicit DayViewLogic(const Clock &clock, QObject *parent = nullptr);

    void onInit() override;
    void selectedDateTime() override;
    QString periodSubTitle() const override;
};
