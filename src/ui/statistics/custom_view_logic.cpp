/*
 * Supplies the statistics base with a period of freely picked days. At start the period is set
 * directly; later selectedDateTime() reads the picker, checks the range, and only then sets the
 * period and refreshes. A rejected range shows a toast and leaves the current period as it was.
 */
#include "ui/statistics/custom_view_logic.h"

#include "core/app/clock.h"
#include "core/util/date_time_util.h"
#include "core/l10n/app_localizations.h"

namespace {
constexpr qint64 customViewMaxDays = 90;

// The last picked day counts whole: the server's figures end with it, as the lessons do.
std::pair<QDateTime, QDateTime> customViewPeriodOf(const QDate &first, const QDate &last)
{
    return {QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))};
}
} // namespace

CustomViewLogic::CustomViewLogic(const Clock &clock, QObject *parent)
    : BaseStatisticsViewLogic(clock, parent)
{
}

void CustomViewLogic::onInit()
{
    const QDate today = now().date();
    const auto [start, end] = customViewPeriodOf(today, today.addDays(1));
    // Set before the base's onInit(), so whatever runs there already sees this period.
    setPeriod(start, end);
    BaseStatisticsViewLogic::onInit();
    dateRangePickerController().setSelectedRange(today, today.addDays(1));
}

void CustomViewLogic::selectedDateTime()
{
    const DateRangePickerController &picker = dateRangePickerController();
    if (!picker.rangeStart || !picker.rangeEnd || !picker.rangeStart->isValid() || !picker.rangeEnd->isValid()) {
        showToast(L()->statSelectDateRange());
        return;
    }
    // The two ends may have been picked in either order.
    const QDate first = std::min(*picker.rangeStart, *picker.rangeEnd);
    const QDate last = std::max(*picker.rangeStart, *picker.rangeEnd);
    // Counts the steps between the days: 1 January to 1 April of a common year is 31 + 28 + 31 =
    // 90 and passes, though 91 calendar days are covered.
    if (first.daysTo(last) > customViewMaxDays) {
        showToast(L()->statDateRangeMax());
        return;
    }
    const auto [start, end] = customViewPeriodOf(first, last);
    setPeriod(start, end);
    refreshData();
}

QString CustomViewLogic::periodSubTitle() const
{
    return DateTimeUtil::DATEFORMAT_YYYY_MM_DD_CN().format(startDateTime()) + QStringLiteral(" - ")
        + DateTimeUtil::DATEFORMAT_YYYY_MM_DD_CN().format(endDateTime());
}
