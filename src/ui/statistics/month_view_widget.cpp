/*
 * Supplies what the month tab adds to the shared period view: its controller, its texts and the
 * trend card built by lastCard(). The controller is fetched before the base class is built, and
 * the other methods read the period, the series and the clock back through logic().
 */
#include "ui/statistics/month_view_widget.h"

#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "core/app/clock.h"
#include "ui/statistics/lesson_income_trend_widget.h"
#include "ui/statistics/month_view_logic.h"
#include "ui/statistics/statistics_logic_registry.h"

#include <QPointer>

MonthViewWidget::MonthViewWidget(const Clock &clock, QWidget *parent)
    : StatisticsPeriodView(logicFor(clock), parent)
{
    setObjectName(QStringLiteral("monthViewWidget"));
    // Runs in this constructor's body, where virtual calls already reach the overrides below and
    // m_showSubscriptionIncome is set.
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

QWidget *MonthViewWidget::lastCard()
{
    // The unchecked cast holds because the constructor hands the base the MonthViewLogic from
    // logicFor().
    auto *month = static_cast<MonthViewLogic *>(logic());
    const QString name = month->hasSaleIncomeTrend() ? L()->statSaleIncome() : L()->statIncomeTotal();
    QPointer<MonthViewLogic> target(month);
    return new LessonIncomeTrendWidget(
        month->incomeTrend(), month->consumeIncomeTrend(), month->subscriptionIncomeTrend(), name,
        [target](const QString &monthKey, IncomeTrendType type) {
            // The QPointer turns null once the controller is destroyed, so a later click does
            // nothing.
            if (target)
                target->onClickLessonIncome(monthKey, type);
        },
        m_showSubscriptionIncome, month->clock().now().date(), this);
}
