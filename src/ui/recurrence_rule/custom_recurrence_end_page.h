#pragma once

#include "ui/recurrence_rule/recurrence_page.h"

#include <QDate>

class ChoiceRow;
class CustomRecurrenceEndLogic;
class QLineEdit;
class QPushButton;

// When a repeating lesson stops: never, on a date, or after a number of lessons. Every
// change goes into the caller's properties at once.
class CustomRecurrenceEndPage : public RecurrencePage {
    Q_OBJECT
public:
    CustomRecurrenceEndPage(QDate startDate, std::shared_ptr<RecurrenceProperties> recurrenceProperties,
                            QWidget *parent = nullptr);

    CustomRecurrenceEndLogic *logic() const { return m_logic; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> pickEndDate();
    void refresh();

    CustomRecurrenceEndLogic *m_logic;
    ChoiceRow *m_never;
    ChoiceRow *m_onDate;
    ChoiceRow *m_afterCount;
    QPushButton *m_dateChip;
    QLineEdit *m_count;
    class RecurrenceSummaryBox *m_summary;
};
