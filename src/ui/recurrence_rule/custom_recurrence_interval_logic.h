#pragma once

#include "core/util/recurrence_properties.h"

#include <QObject>
#include <memory>

// The state of the repeat interval page: the unit and the interval, written into the
// properties it was given at every change.
class CustomRecurrenceIntervalLogic : public QObject {
    Q_OBJECT
public:
    explicit CustomRecurrenceIntervalLogic(std::shared_ptr<RecurrenceProperties> properties,
                                           QObject *parent = nullptr);

    std::shared_ptr<RecurrenceProperties> properties() const { return m_properties; }
    // Daily, weekly or monthly; yearly properties show as monthly.
    RecurrenceType type() const { return m_type; }
    int interval() const { return m_interval; }
    bool canDecrease() const;
    bool canIncrease() const;

    void setType(RecurrenceType type);
    void setInterval(int interval);
    void decrease() { setInterval(m_interval - 1); }
    void increase() { setInterval(m_interval + 1); }
    // Done: both values go into the properties.
    void commit();

    static QString unitOf(RecurrenceType type);
    QString unit() const { return unitOf(m_type); }
    QString summaryText() const;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<RecurrenceProperties> m_properties;
    RecurrenceType m_type;
    int m_interval;
};
