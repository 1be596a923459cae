#pragma once

#include "ui/statistics/base_statistics_view_logic.h"
#include "ui/statistics/income_trend_map.h"

#include <QJsonValue>

// The month period: the current or picked month, from its 1st at 00:00:00 to its last day at 23:59:59.
class MonthViewLogic : public BaseStatisticsViewLogic {
    Q_OBJECT
public:
    explicit MonthViewLogic(const Clock &clock, QObject *parent = nullptr);

    void onInit() override;
    void selectedDateTime() override;
    QString periodSubTitle() const override;

    // The income, consumed-income and subscription-income series of the five months ending
    // with the selected one; started with every refresh and redrawn when it ends. Only the
    // latest load writes the series.
    QCoro::Task<void> loadRecentFiveMonthIncomeData();
    // Opens the list behind one column of the trend: the month's payments, consumed income or
    // subscription income.
    void onClickLessonIncome(const QString &monthKey, IncomeTrendType type);

    const IncomeTrendMap &incomeTrend() const { return m_incomeTrend; }
    const IncomeTrendMap &consumeIncomeTrend() const { return m_consumeIncomeTrend; }
    const IncomeTrendMap &subscriptionIncomeTrend() const { return m_subscriptionIncomeTrend; }
    bool hasSaleIncomeTrend() const { return m_hasSaleIncomeTrend; }

    // Copies {month key: amount} into target: numbers, and texts as decimals (0.0 when they do
    // not parse); other amounts and anything but a map leave the target as it is.
    static void fillIncomeMap(IncomeTrendMap &target, const QJsonValue &value);
    // The 1st of the month key at 00:00:00 and its last day at 23:59:59.
    static std::pair<QDateTime, QDateTime> monthOfKey(const QString &monthKey);

protected:
    void onRefreshStarted() override { loadRecentFiveMonthIncomeData(); }

private:
    QCoro::Task<void> loadLegacySubscriptionTrend(quint64 generation);

    IncomeTrendMap m_incomeTrend;
    IncomeTrendMap m_consumeIncomeTrend;
    IncomeTrendMap m_subscriptionIncomeTrend;
    bool m_hasSaleIncomeTrend = false;
    quint64 m_trendGeneration = 0;
};
