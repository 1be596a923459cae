#pragma once

#include "core/util/recurrence_properties.h"

#include <QDate>
#include <QObject>
#include <memory>

// The state of the custom repeat rule editor. Every change is written into the properties it
// was given at once, opening included.
class CustomRecurrenceRuleLogic : public QObject {
    Q_OBJECT
public:
    // The monthly options: the same day of the month, the same weekday of the same week, or
    // the last day.
    static inline const QString monthlyDay = QStringLiteral("day");
    static inline const QString monthlyWeek = QStringLiteral("week");
    static inline const QString monthlyLast = QStringLiteral("last");

    CustomRecurrenceRuleLogic(QDate startDate, std::shared_ptr<RecurrenceProperties> properties,
                              QObject *parent = nullptr);

    std::shared_ptr<RecurrenceProperties> properties() const { return m_properties; }
    RecurrenceType type() const { return m_type; }
    int interval() const { return m_interval; }
    // The chosen weekdays, 1 Monday ... 7 Sunday, in the order they were chosen.
    QList<int> days() const { return m_days; }
    int dayOfMonth() const { return m_dayOfMonth; }
    int dayOfWeek() const { return m_dayOfWeek; }
    int weekNumber() const { return m_weekNumber; }
    QString monthlyRule() const { return m_monthlyRule; }

    void setType(RecurrenceType type);
    // The interval field's text: digits read as a number, 1 when empty, kept within 1..999.
    void setIntervalText(const QString &text);
    void toggleWeekDay(int dayOfWeek);
    void selectMonthlyRule(const QString &key);
    void syncProps();

    // 1 to 4, or -1 for the days after the 28th.
    static int calcWeekNumber(QDate date);
    static QString weekdayFullName(int dayOfWeek);
    static QString weekdayLetter(int dayOfWeek);
    QString unit() const;
    QString weekNumberLabel() const;
    QString selectedDaysText() const;
    QString summaryText() const;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<RecurrenceProperties> m_properties;
    QDate m_startDate;
    RecurrenceType m_type;
    int m_interval;
    QList<int> m_days;
    int m_dayOfMonth;
    int m_dayOfWeek;
    int m_weekNumber;
    QString m_monthlyRule = monthlyDay;
};
