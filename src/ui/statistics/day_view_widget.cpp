/*
 * Shows the day tab by filling in the texts of the shared period view. Date and weekday both
 * derive from the start of the logic's period, so they cannot disagree.
 */
#include "ui/statistics/day_view_widget.h"

#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "ui/statistics/day_view_logic.h"
#include "ui/statistics/statistics_logic_registry.h"

DayViewWidget::DayViewWidget(const Clock &clock, QWidget *parent)
    : StatisticsPeriodView(logicFor(clock), parent)
{
    setObjectName(QStringLiteral("dayViewWidget"));
    // Called from this constructor because virtual calls made during the base's construction would
    // not reach the overrides below.
    build();
}

DayViewLogic *DayViewWidget::logicFor(const Clock &clock)
{
    return statisticsLogicFor<DayViewLogic>(clock);
}

QString DayViewWidget::weekdayLabel(int weekday)
{
    const auto texts = L();
    // QDate::dayOfWeek() returns 0 for an invalid date, which the clamp turns into 1, Monday.
    // After the clamp, default stands for 7 alone.
    switch (std::clamp(weekday, 1, 7)) {
    case 1:
        return texts->weekdayMon();
    case 2:
        return texts->weekdayTue();
    case 3:
        return texts->weekdayWed();
    case 4:
        return texts->weekdayThu();
    case 5:
        return texts->weekdayFri();
    case 6:
        return texts->weekdaySat();
    default:
        return texts->weekdaySun();
    }
}

QString DayViewWidget::periodText() const
{
    return DateTimeUtil::DATEFORMAT_YYYY_MM_DD_CN().format(logic()->startDateTime());
}

QString DayViewWidget::weekdayChip() const
{
    return weekdayLabel(logic()->startDateTime().date().dayOfWeek());
}

QString DayViewWidget::periodLabel() const
{
    return L()->statPeriodToday();
}

QString DayViewWidget::pickerTitle() const
{
    return L()->statSelectDate();
}
