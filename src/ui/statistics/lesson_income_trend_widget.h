#pragma once

#include "ui/statistics/income_trend_map.h"
#include "ui/statistics/statistics_card.h"

#include <QDate>
#include <functional>
#include <memory>

class IncomeColumnChart;
class ToggleSwitch;

// The month view's last card: the income of five months as a column chart, two series and the
// subscription series behind a switch; a tap on a column opens the month's list. Built anew at
// every redraw; the switch's state outlives it.
class LessonIncomeTrendWidget : public StatisticsCard {
    Q_OBJECT
public:
    struct Point {
        QString monthKey;
        QString label;
        double income = 0;
        double consumeIncome = 0;
        double subscriptionIncome = 0;
    };
    using ItemClick = std::function<void(const QString &monthKey, IncomeTrendType type)>;

    LessonIncomeTrendWidget(const IncomeTrendMap &incomeTrend, const IncomeTrendMap &consumeIncomeTrend,
                            const IncomeTrendMap &subscriptionIncomeTrend, const QString &incomeSeriesName,
                            ItemClick onItemClick, std::shared_ptr<bool> showSubscriptionIncome, const QDate &today,
                            QWidget *parent = nullptr);

    // The months of all three series in key order, with their labels ("MMM" this year, else "yMMM").
    static QList<Point> points(const IncomeTrendMap &income, const IncomeTrendMap &consume,
                               const IncomeTrendMap &subscription, const QDate &today);
    // The value axis: 1.2 times the largest value (1 without one), down to 1.1 times a negative smallest.
    static std::pair<double, double> axisRange(const QList<Point> &points);
    static bool isEmpty(const QList<Point> &points);
    // Whole values without decimals, others with one.
    static QString formatAmountLabel(double value);

    // What a reader of the card sees: the chart's categories, series names, range and labels.
    const QList<Point> &shownPoints() const { return m_points; }
    QStringList seriesNames() const;
    std::pair<double, double> valueAxisRange() const;
    QStringList amountLabels() const;
    bool showsEmptyBox() const;
    ToggleSwitch *subscriptionSwitch() const { return m_switch; }
    // A column tapped: index of the point, and the series it belongs to.
    void onPointTap(int index, IncomeTrendType type);

private:
    void build();

    IncomeTrendMap m_income;
    IncomeTrendMap m_consume;
    IncomeTrendMap m_subscription;
    QString m_incomeSeriesName;
    ItemClick m_onItemClick;
    std::shared_ptr<bool> m_showSubscription;
    QDate m_today;
    QList<Point> m_points;
    QWidget *m_content = nullptr;
    IncomeColumnChart *m_chart = nullptr;
    ToggleSwitch *m_switch = nullptr;
    QList<IncomeTrendType> m_types; // of the chart's series, in order
};
