#pragma once

#include "ui/recurrence_rule/recurrence_page.h"

#include <QList>

class CustomRecurrenceIntervalLogic;
class QLabel;
class QPushButton;
class RecurrenceSummaryBox;
class SegmentedControl;

// How often a repeating lesson repeats: the unit and 1 to 999 of them, with a stepper and
// quick picks. Every change goes into the caller's properties at once.
class CustomRecurrenceIntervalPage : public RecurrencePage {
    Q_OBJECT
public:
    explicit CustomRecurrenceIntervalPage(std::shared_ptr<RecurrenceProperties> properties,
                                          QWidget *parent = nullptr);

    CustomRecurrenceIntervalLogic *logic() const { return m_logic; }

protected:
    void beforeDone() override;

private:
    void refresh();

    CustomRecurrenceIntervalLogic *m_logic;
    SegmentedControl *m_units;
    QPushButton *m_minus;
    QPushButton *m_plus;
    QLabel *m_value;
    QLabel *m_unit;
    QList<QPushButton *> m_chips;
    RecurrenceSummaryBox *m_summary;
};
