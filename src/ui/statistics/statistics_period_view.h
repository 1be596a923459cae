#pragma once

#include "ui/widgets/date_range_picker.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class BaseStatisticsViewLogic;
class LoadStateLayout;
class QLabel;
class RefreshList;
class TapArea;

// What the day, month and custom views share: the header card naming the period (a tap
// opens the picker dialog), the refresh list of cards, redrawn from the controller.
class StatisticsPeriodView : public QWidget {
    Q_OBJECT
public:
    BaseStatisticsViewLogic *logic() const { return m_logic; }
    RefreshList *list() const { return m_list; }
    // The cards, or the spinner or error view while the figures are unknown.
    LoadStateLayout *body() const { return m_body; }
    TapArea *headerCard() const { return m_header; }
    // The header's texts: the period, and the day view's weekday chip.
    QString headerText() const;
    QString chipText() const;

    // Opens the picker dialog; applies the pick once it is confirmed.
    QCoro::Task<void> openPicker();

Q_SIGNALS:
    // The cards' taps, for the drill-down pages.
    void lessonItemClicked(int lessonType);
    void attendanceItemClicked(int index);
    void lessonHourClicked(int index);
    void priceItemClicked(int priceIndex);
    void subscriptionIncomeClicked();

protected:
    StatisticsPeriodView(BaseStatisticsViewLogic *logic, QWidget *parent);
    // Builds the header and the cards; the subclass calls it once it can answer the hooks.
    void build();
    virtual QString periodText() const = 0;
    virtual QString weekdayChip() const { return {}; }
    virtual QString periodLabel() const = 0;
    virtual DateRangePicker::Mode pickerMode() const = 0;
    virtual QString pickerTitle() const = 0;
    // A card after the four shared ones (the month view's trend); none by default.
    virtual QWidget *lastCard() { return nullptr; }

private:
    void redraw();
    void connectDrillDowns();

    BaseStatisticsViewLogic *m_logic;
    TapArea *m_header = nullptr;
    QLabel *m_period = nullptr;
    QLabel *m_chip = nullptr;
    RefreshList *m_list = nullptr;
    LoadStateLayout *m_body = nullptr;
};
