#pragma once

#include "core/bean/payment/statistics_response_v3_payment_statistics.h"
#include "ui/statistics/statistics_card.h"

#include <optional>

// The income card: the period's total (payments plus subscriptions), the payment, consumed
// and subscription tiles and the refund and renewal chips. Taps report the price index
// (1 payments, 5 consumed, 2 refund amount, 3 renewals, 4 refunds) or the subscription tile.
class LessonPriceDataWidget : public StatisticsCard {
    Q_OBJECT
public:
    LessonPriceDataWidget(const std::optional<StatisticsResponseV3PaymentStatistics> &paymentStatistics,
                          const QString &periodLabel, double subscriptionIncome, int subscriptionCount,
                          QWidget *parent = nullptr);

Q_SIGNALS:
    void itemClicked(int priceIndex);
    void subscriptionIncomeClicked();
};
