#pragma once

#include "core/bean/member/member_subscription.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <optional>

class Clock;
class QLabel;
class LoadStateLayout;
class QPushButton;
class RefreshList;

// "/SubscriptionIncomePage": the subscription income of a range given by the opener, or of
// one calendar month chosen with a month picker.
class SubscriptionIncomePage : public Page {
    Q_OBJECT
public:
    static inline const QString incomePath = QStringLiteral("memberSubscription/income");

    explicit SubscriptionIncomePage(const QVariant &arguments, QWidget *parent = nullptr);
    SubscriptionIncomePage(const QVariant &arguments, const Clock &clock, QWidget *parent = nullptr);

    bool isMonthMode() const { return !m_start || !m_end; }
    QDate month() const { return m_month; }
    QPushButton *monthButton() const { return m_monthButton; }
    RefreshList *list() const { return m_list; }
    LoadStateLayout *body() const { return m_body; }
    bool isLoading() const { return m_loading; }

    QCoro::Task<void> load();
    // Shows the month given by any of its days (kept within 2020 to 2100) and loads it.
    void showMonth(const QDate &day);
    QCoro::Task<void> pickMonth();

    // Whole values without decimals, others with two; halves away from zero.
    static QString formatMoney(double value);

private:
    // The first and last millisecond asked for.
    std::pair<qint64, qint64> period() const;
    void rebuild();

    QDate m_month;
    std::optional<qint64> m_start;
    std::optional<qint64> m_end;
    std::optional<QString> m_subTitle;
    double m_totalIncome = 0;
    qint64 m_count = 0;
    qint64 m_totalSessions = 0;
    QList<MemberSubscription> m_details;
    bool m_loading = true;
    // The period of the figures shown, once any loaded.
    std::optional<std::pair<qint64, qint64>> m_shownPeriod;
    RefreshList *m_list = nullptr;
    LoadStateLayout *m_body = nullptr;
    QPushButton *m_monthButton = nullptr;
    class AppBar *m_bar = nullptr;
};
