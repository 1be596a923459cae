#pragma once

#include "core/util/recurrence_properties.h"

#include <QDate>
#include <QObject>
#include <memory>

// The state of the repeat end page: never, until a date, or after a number of lessons.
// Every change is written into the properties it was given at once.
class CustomRecurrenceEndLogic : public QObject {
    Q_OBJECT
public:
    enum class EndRule { never, endDate, count };

    static constexpr int defaultCount = 10;
    static constexpr int defaultDays = 30;
    static inline const QDate lastEndDate{2050, 1, 1};

    CustomRecurrenceEndLogic(QDate startDate, std::shared_ptr<RecurrenceProperties> properties,
                             QObject *parent = nullptr);

    std::shared_ptr<RecurrenceProperties> properties() const { return m_properties; }
    EndRule rule() const { return m_rule; }
    QDate selectedDate() const { return m_selectedDate; }
    int count() const { return m_count; }
    // The text the count field shows; set when a rule puts a count there.
    QString countText() const { return m_countText; }
    // The picker's bounds: from the start date to 2050-01-01, or to the start date itself
    // when it lies later.
    QDate firstDate() const { return m_startDate; }
    QDate lastDate() const { return qMax(lastEndDate, m_startDate); }

    void selectRule(EndRule rule);
    // A date from the picker; its time of day is dropped.
    void pickEndDate(const QDateTime &picked);
    void setCountText(const QString &text);

    QString selectedDateLong() const;
    QString selectedDateShort() const;
    QString summaryText() const;

Q_SIGNALS:
    void changed();
    // The count field takes this text (the tutor's own typing is never corrected).
    void countTextReset(const QString &text);

private:
    void rangeNoEndDate();
    void rangeEndDate();
    void rangeCount();
    QDate defaultEndDate() const;

    std::shared_ptr<RecurrenceProperties> m_properties;
    QDate m_startDate;
    EndRule m_rule = EndRule::never;
    QDate m_selectedDate;
    int m_count = defaultCount;
    QString m_countText;
};
