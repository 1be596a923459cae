#include "ui/statistics/month_view_logic.h"

#include "core/app/clock.h"
#include "core/util/date_time_util.h"

namespace {
std::pair<QDateTime, QDateTime> monthViewPeriodOf(const QDate &anyDay)
{
    const QDate first(anyDay.year(), anyDay.month(), 1);
    return {QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59))};
}
} // namespace

MonthViewLogic::MonthViewLogic(const Clock &clock, QObject *parent)
    : BaseStatisticsViewLogic(clock, parent)
{
}

void MonthViewLogic::onInit()
{
    const auto [start, end] = monthViewPeriodOf(now().date());
    setPeriod(start, end);
    BaseStatisticsViewLogic::onInit();
}

void MonthViewLogic::selectedDateTime()
{
    const std::optional<QDate> picked = dateRangePickerController().selectedDate;
    const QDate month = picked && picked->isValid() ? *picked : now().date();
    const auto [start, end] = monthViewPeriodOf(month);
    // Confirming reloads even when the month stays.
    setPeriod(start, end);
    refreshData();
}

QString MonthViewLogic::periodSubTitle() const
{
    return DateTimeUtil::DATEFORMAT_YYYY_MM_CN().format(startDateTime());
}
