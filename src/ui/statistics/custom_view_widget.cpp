/*
 * Shows the custom range tab by filling in the texts of the shared period view. The period itself
 * is read from the registered logic each time the text is asked for, so nothing is cached here.
 */
#include "ui/statistics/custom_view_widget.h"

#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "ui/statistics/custom_view_logic.h"
#include "ui/statistics/statistics_logic_registry.h"

CustomViewWidget::CustomViewWidget(const Clock &clock, QWidget *parent)
    : StatisticsPeriodView(logicFor(clock), parent)
{
    setObjectName(QStringLiteral("customViewWidget"));
    // Called from this constructor because virtual calls made during the base's construction would
    // not reach the overrides below.
    build();
}

CustomViewLogic *CustomViewWidget::logicFor(const Clock &clock)
{
    return statisticsLogicFor<CustomViewLogic>(clock);
}

QString CustomViewWidget::periodText() const
{
    const DateTimeUtil::Format format = DateTimeUtil::DATEFORMAT_YYYY_MM_DD_CN();
    return L()->tableSettingDayTimeValue(format.format(logic()->startDateTime()), format.format(logic()->endDateTime()));
}

QString CustomViewWidget::periodLabel() const
{
    return L()->statPeriodRange();
}

QString CustomViewWidget::pickerTitle() const
{
    return L()->statSelectRange();
}
