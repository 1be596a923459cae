/*
 * Holds the unit and interval of a repeat while they are edited. The constructor turns stored
 * values into ones that can be shown without writing them back; each setter stores its own value
 * and sends changed(), and commit() stores both.
 */
#include "ui/recurrence_rule/custom_recurrence_interval_logic.h"

#include "core/l10n/app_localizations.h"
#include "ui/recurrence_rule/recurrence_number.h"

// The later members read m_properties, not the parameter, which has been moved from by then.
// Yearly becomes monthly and a zero interval becomes 1.
CustomRecurrenceIntervalLogic::CustomRecurrenceIntervalLogic(
    std::shared_ptr<RecurrenceProperties> properties, QObject *parent)
    : QObject(parent)
    , m_properties(std::move(properties))
    , m_type(m_properties->recurrenceType == RecurrenceType::yearly ? RecurrenceType::monthly
                                                                     : m_properties->recurrenceType)
    , m_interval(m_properties->interval == 0 ? 1 : m_properties->interval)
{
}

bool CustomRecurrenceIntervalLogic::canDecrease() const
{
    return m_interval > RecurrenceNumber::minimum;
}

bool CustomRecurrenceIntervalLogic::canIncrease() const
{
    return m_interval < RecurrenceNumber::maximum;
}

void CustomRecurrenceIntervalLogic::setType(RecurrenceType type)
{
    m_type = type;
    m_properties->recurrenceType = type;
    Q_EMIT changed();
}

void CustomRecurrenceIntervalLogic::setInterval(int interval)
{
    // Steps past either end stay at the limit, so decrease() and increase() need no check of their
    // own.
    m_interval = qBound(RecurrenceNumber::minimum, interval, RecurrenceNumber::maximum);
    m_properties->interval = m_interval;
    Q_EMIT changed();
}

// Needed even when nothing was changed: a yearly type or a zero interval replaced in the
// constructor reaches the properties only here or through its setter.
void CustomRecurrenceIntervalLogic::commit()
{
    m_properties->recurrenceType = m_type;
    m_properties->interval = m_interval;
}

QString CustomRecurrenceIntervalLogic::unitOf(RecurrenceType type)
{
    const auto t = L();
    switch (type) {
    case RecurrenceType::daily: return t->recUnitDay();
    case RecurrenceType::weekly: return t->recUnitWeek();
    case RecurrenceType::monthly:
    case RecurrenceType::yearly: return t->recUnitMonth();
    }
    return {};
}

QString CustomRecurrenceIntervalLogic::summaryText() const
{
    return L()->recIntervalSummary(m_interval, unit());
}
#include "moc_custom_recurrence_interval_logic.cpp"
