/*
 * Supplies the statistics base with a period of one whole day, today at first and then the day
 * taken from the picker. A new day is set before the refresh, so the refresh works on it.
 */
#include "ui/statistics/day_view_logic.h"

#include "core/app/clock.h"
#include "core/util/date_time_util.h"

namespace {
std::pair<QDateTime, QDateTime> dayViewPeriodOf(const QDate &day)
{
    return {QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59))};
}
} // namespace

DayViewLogic::DayViewLogic(const Clock &clock, QObject *parent)
    : BaseStatisticsViewLogic(clock, parent)
{
}

void DayViewLogic::onInit()
{
    const auto [start, end] = dayViewPeriodOf(now().date());
    setPeriod(start, end);
    BaseStatisticsViewLogic::onInit();
}

void DayViewLogic::selectedDateTime()
{
    const std::optional<QDate> picked = dateRangePickerController().selectedDate;
    if (!picked || !picked->isValid())
        return;
    const auto [start, end] = dayViewPeriodOf(*picked);
    // Picking the day already shown causes no reload.
    if (start == startDateTime())
        return;
    setPeriod(start, end);
    refreshData();
}

QString DayViewLogic::periodSubTitle() const
{
    return DateTimeUtil::DATEFORMAT_YYYY_MM_DD_EEE_CN().format(startDateTime());
}
