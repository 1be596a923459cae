#pragma once

#include "ui/statistics/statistics_period_view.h"

class Clock;
class DayViewLogic;

// The day tab: the period of one day. Its controller is the registered one, made and registered on first use with the
// clock given, which must outlive the registration.
class DayViewWidget : public StatisticsPeriodView {
    Q_OBJECT
public:
    explicit DayViewWidget(const Clock &clock, QWidget *parent = nullptr);

    static DayViewLogic *logicFor(const Clock &clock);
    // The weekday text of 1 (Monday) to 7 (Sunday); below 1 Monday's, above 7 Sunday's.
    static QString weekdayLabel(int weekday);

protected:
    QString periodText() const override;
    QString weekdayChip() const override;
    QString periodLabel() const override;
    DateRangePicker::Mode pickerMode() const override { return DateRangePicker::Mode::day; }
    QString pickerTitle() const override;
};
