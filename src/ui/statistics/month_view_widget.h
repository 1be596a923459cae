#pragma once

#include "ui/statistics/statistics_period_view.h"

#include <memory>

class Clock;
class MonthViewLogic;

// The month tab: the period of one month. Its controller is the registered one, made and registered on first use with the
// clock given, which must outlive the registration.
class MonthViewWidget : public StatisticsPeriodView {
    Q_OBJECT
public:
    explicit MonthViewWidget(const Clock &clock, QWidget *parent = nullptr);

    static MonthViewLogic *logicFor(const Clock &clock);

protected:
    QString periodText() const override;
    QString periodLabel() const override;
    DateRangePicker::Mode pickerMode() const override { return DateRangePicker::Mode::month; }
    QString pickerTitle() const override;
    QWidget *lastCard() override;

private:
    // Whether the trend shows the subscription series; kept across the trend's rebuilds.
    std::shared_ptr<bool> m_showSubscriptionIncome = std::make_shared<bool>(false);
};
