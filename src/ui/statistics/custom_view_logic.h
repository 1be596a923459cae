#pragma once

#include "ui/statistics/base_statistics_view_logic.h"

// A range of picked days, at most 90 apart, from the first at 00:00:00 to the last at 23:59:59; [today, tomorrow] at start.
class CustomViewLogic : public BaseStatisticsViewLogic {
    Q_OBJECT
public:
    explicit CustomViewLogic(const Clock &clock, QObject *parent = nullptr);

    void onInit() override;
    void selectedDateTime() override;
    QString periodSubTitle() const override;
};
