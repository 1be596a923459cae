#pragma once

#include "ui/recurrence_rule/recurrence_page.h"

#include <QDate>
#include <QList>

class ChoiceRow;
class CustomRecurrenceRuleLogic;
class QLabel;
class QLineEdit;
class QPushButton;
class RecurrenceSummaryBox;

// The tutor's own repeat rule: the unit and interval, the weekdays of a weekly rule or the day
// of a monthly one. Opening it already writes its values into the caller's properties.
class CustomRecurrenceRule : public RecurrencePage {
    Q_OBJECT
public:
    CustomRecurrenceRule(QDate startDate, std::shared_ptr<RecurrenceProperties> recurrenceProperties,
                         QWidget *parent = nullptr);

    CustomRecurrenceRuleLogic *logic() const { return m_logic; }

protected:
    void beforeDone() override;

private:
    QWidget *buildIntervalCard();
    QWidget *buildWeekdays();
    QWidget *buildMonthly();
    QCoro::Task<> showUnitPicker();
    void refresh();

    CustomRecurrenceRuleLogic *m_logic;
    QLineEdit *m_interval = nullptr;
    QPushButton *m_unitBox = nullptr;
    QWidget *m_weekly = nullptr;
    QLabel *m_selectedDays = nullptr;
    QList<QPushButton *> m_weekdayButtons;
    QWidget *m_monthly = nullptr;
    QList<ChoiceRow *> m_monthlyRows;
    RecurrenceSummaryBox *m_summary = nullptr;
};
