#pragma once

#include "ui/statistics/statistics_period_view.h"

class Clock;
class CustomViewLogic;

// The custom tab: a range of days. Its controller is the registered one, made and registered on first use with the
// clock given, which must outlive the registration.
class CustomViewWidget : public StatisticsPeriodView {
    Q_OBJECT
public:
    explicit CustomViewWidget(const Clock &clock, QWidget *parent = nullptr);

    static CustomViewLogic *logicFor(const Clock &clock);

protected:
    QString periodText() const override;
    QString periodLabel() const override;
    DateRangePicker::Mode pickerMode() const override { return DateRangePicker::Mode::range; }
    QString pickerTitle() const override;
};
