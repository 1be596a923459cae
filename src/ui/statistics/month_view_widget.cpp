#include "ui/statistics/month_view_widget.h"

#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "ui/statistics/month_view_logic.h"
#include "ui/statistics/statistics_logic_registry.h"

MonthViewWidget::MonthViewWidget(const Clock &clock, QWidget *parent)
    : StatisticsPeriodView(logicFor(clock), parent)
{
    setObjectName(QStringLiteral("monthViewWidget"));
    build();
}

MonthViewLogic *MonthViewWidget::logicFor(const Clock &clock)
{
    return statisticsLogicFor<MonthViewLogic>(clock);
}

QString MonthViewWidget::periodText() const
{
    return DateTimeUtil::DATEFORMAT_YYYY_MM_CN().format(logic()->startDateTime());
}

QString MonthViewWidget::periodLabel() const
{
    return L()->statPeriodMonth();
}

QString MonthViewWidget::pickerTitle() const
{
    return L()->statSelectMonth();
}
