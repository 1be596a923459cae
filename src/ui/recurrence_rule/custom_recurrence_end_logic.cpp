/*
 * Keeps how a repeat ends and mirrors it into a shared properties object. The constructor and
 * selectRule() both go through one of three range methods, which set the kind of range and load
 * its date or count, filling in a default where the properties hold none. pickEndDate() and
 * setCountText() switch the rule themselves and store the given value. Public changes end in
 * changed(), on which a view reads the texts again.
 */
#include "ui/recurrence_rule/custom_recurrence_end_logic.h"

#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"
#include "ui/recurrence_rule/recurrence_number.h"

namespace {
// Noon keeps clear of midnight, which some time zones skip when their clocks change.
QString skeleton(const QDate &date, const QString &pattern)
{
    return IcuDateFormat::formatSkeleton(QDateTime(date, QTime(12, 0)), pattern, L()->localeName());
}
} // namespace

CustomRecurrenceEndLogic::CustomRecurrenceEndLogic(
    QDate startDate, std::shared_ptr<RecurrenceProperties> properties, QObject *parent)
    : QObject(parent)
    , m_properties(std::move(properties))
    , m_startDate(startDate)
    , m_selectedDate(defaultEndDate())
    , m_countText(QString::number(defaultCount))
{
    // Loading writes too: an invalid end date or a zero count is replaced in the properties right
    // here. A countTextReset sent now has no listener yet, so a view must read countText() when it
    // is built.
    switch (m_properties->recurrenceRange) {
    case RecurrenceRange::endDate:
        m_rule = EndRule::endDate;
        rangeEndDate();
        break;
    case RecurrenceRange::noEndDate:
        m_rule = EndRule::never;
        rangeNoEndDate();
        break;
    case RecurrenceRange::count:
        m_rule = EndRule::count;
        rangeCount();
        break;
    }
}

// Thirty days after the start, kept within the dates the picker offers.
QDate CustomRecurrenceEndLogic::defaultEndDate() const
{
    // A start of 2026-03-05 gives 2026-04-04; 2049-12-20 would give 2050-01-19 and is cut to
    // 2050-01-01.
    return qBound(firstDate(), m_startDate.addDays(defaultDays), lastDate());
}

void CustomRecurrenceEndLogic::rangeNoEndDate()
{
    m_properties->recurrenceRange = RecurrenceRange::noEndDate;
}

void CustomRecurrenceEndLogic::rangeEndDate()
{
    m_properties->recurrenceRange = RecurrenceRange::endDate;
    // The other rules leave the stored end date alone, so coming back to this one restores it.
    m_selectedDate = m_properties->endDate.isValid() ? m_properties->endDate : defaultEndDate();
    m_properties->endDate = m_selectedDate;
}

void CustomRecurrenceEndLogic::rangeCount()
{
    m_properties->recurrenceRange = RecurrenceRange::count;
    // Zero counts as unset: it becomes 10, while a stored 5 stays 5.
    m_count = m_properties->recurrenceCount == 0 ? defaultCount : m_properties->recurrenceCount;
    m_properties->recurrenceCount = m_count;
    m_countText = QString::number(m_count);
    Q_EMIT countTextReset(m_countText);
}

void CustomRecurrenceEndLogic::selectRule(EndRule rule)
{
    m_rule = rule;
    switch (rule) {
    case EndRule::never: rangeNoEndDate(); break;
    case EndRule::endDate: rangeEndDate(); break;
    case EndRule::count: rangeCount(); break;
    }
    Q_EMIT changed();
}

void CustomRecurrenceEndLogic::pickEndDate(const QDateTime &picked)
{
    m_rule = EndRule::endDate;
    m_selectedDate = picked.date();
    m_properties->recurrenceRange = RecurrenceRange::endDate;
    m_properties->endDate = m_selectedDate;
    Q_EMIT changed();
}

// Sends no countTextReset, so the field keeps exactly what was typed while the parsed number is
// stored.
void CustomRecurrenceEndLogic::setCountText(const QString &text)
{
    m_countText = text;
    m_count = RecurrenceNumber::fromText(text);
    m_rule = EndRule::count;
    m_properties->recurrenceRange = RecurrenceRange::count;
    m_properties->recurrenceCount = m_count;
    Q_EMIT changed();
}

QString CustomRecurrenceEndLogic::selectedDateLong() const
{
    return skeleton(m_selectedDate, QStringLiteral("yMMMEd"));
}

QString CustomRecurrenceEndLogic::selectedDateShort() const
{
    return m_selectedDate.toString(QStringLiteral("yyyy/MM/dd"));
}

QString CustomRecurrenceEndLogic::summaryText() const
{
    const auto t = L();
    switch (m_rule) {
    case EndRule::count: return t->recSummaryCount(m_count);
    case EndRule::never: return t->recSummaryNever();
    case EndRule::endDate: return t->recSummaryEndDate(skeleton(m_selectedDate, QStringLiteral("yMMMd")));
    }
    return {};
}
#include "moc_custom_recurrence_end_logic.cpp"
