#pragma once

#include "core/bean/payment/member_sign_item_entity.h"
#include "core/bean/payment/payment_record_entity.h"
#include "core/bean/payment/statistics_response_v2_member_statistics.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <optional>

// The statistics lists behind the tab's figures. Every call raises the ApiException of a failed
// request; a record that cannot be read is left out of its list.
class StatisticsService {
public:
    static inline const QString memberSignListPath = QStringLiteral("statistics/getMemberSignList");
    static inline const QString allMemberStatisticsPath = QStringLiteral("statistics/getAllMemberStatistics");
    static inline const QString paymentRecordsByTypePath = QStringLiteral("statistics/getPaymentRecordByType");
    static inline const QString incomeTrendPath = QStringLiteral("statistics/getRecentFiveMonthIncomeTrendData");
    static inline const QString subscriptionIncomePath = QStringLiteral("memberSubscription/income");

    // The attendance rows the body picks ({"lessonIds", and "state" and "reason" where asked});
    // no data is an empty list.
    static QCoro::Task<QList<MemberSignItemEntity>> memberSignList(QJsonObject body);
    // Every student's hours in the period; none when the reply holds no list.
    static QCoro::Task<std::optional<QList<StatisticsResponseV2MemberStatistics>>> allMemberStatistics(
        QDateTime start, QDateTime end);
    // Renewals (type 1), refunds (2) or both (0) of the period; none when the reply holds no list.
    static QCoro::Task<std::optional<QList<PaymentRecordEntity>>> paymentRecordsByType(
        QDateTime start, QDateTime end, int type);
    // The five-month income series, as the server sends them; none when the reply is no map.
    static QCoro::Task<std::optional<QJsonObject>> incomeTrend(QDateTime start, QDateTime end);
    // The subscription income of the period, as the server sends it.
    static QCoro::Task<std::optional<QJsonObject>> subscriptionIncome(QDateTime start, QDateTime end);

    static QJsonObject periodBody(const QDateTime &start, const QDateTime &end);
};
