/*
 * Holds the state of the custom repeat rule and mirrors it into the shared properties. The
 * constructor seeds the state from those properties and the start date, then writes it back
 * through syncProps(). After that a setter changes its member, updates the properties and emits
 * changed(), on which a view can read the getters and text methods again. The weekday list and the
 * monthly option survive a change of unit, so going back to weekly or monthly restores the earlier
 * choice.
 */
#include "ui/recurrence_rule/custom_recurrence_rule_logic.h"

#include "core/l10n/app_localizations.h"
#include "ui/recurrence_rule/recurrence_number.h"

#include <QStringList>

// The properties must not be null, as they are read in the initializer list. The parameter has
// been moved from by then, so the reads go through m_properties, which has to stay declared before
// m_type and m_interval. A stored interval of 0 becomes 1.
CustomRecurrenceRuleLogic::CustomRecurrenceRuleLogic(
    QDate startDate, std::shared_ptr<RecurrenceProperties> properties, QObject *parent)
    : QObject(parent)
    , m_properties(std::move(properties))
    , m_startDate(startDate)
    , m_type(m_properties->recurrenceType)
    , m_interval(m_properties->interval == 0 ? 1 : m_properties->interval)
    , m_dayOfMonth(startDate.day())
    , m_dayOfWeek(startDate.dayOfWeek())
    , m_weekNumber(calcWeekNumber(startDate))
{
    // Duplicates are dropped because toggleWeekDay() relies on it: with the same day listed twice,
    // the size would be 2 and removeAll() would empty the list.
    for (CalendarWeekDay day : std::as_const(m_properties->weekDays))
        if (!m_days.contains(dayOfWeekOf(day)))
            m_days.append(dayOfWeekOf(day));
    // A rule without weekdays starts with that of the start date, so the list holds at least one
    // day from here on.
    if (m_days.isEmpty())
        m_days.append(m_dayOfWeek);
    // Stored values decide just the kind of monthly rule, with a non-zero week taking precedence
    // over the day of the month. The numbers themselves come from the start date when syncProps()
    // writes the rule back.
    if (m_type == RecurrenceType::monthly) {
        m_monthlyRule = m_properties->week != 0        ? monthlyWeek
                        : m_properties->dayOfMonth == -1 ? monthlyLast
                                                         : monthlyDay;
    }
    syncProps();
}

int CustomRecurrenceRuleLogic::calcWeekNumber(QDate date)
{
    // Adding 6 makes the integer division round up: day 7 gives 13 / 7 = 1, day 8 gives 14 / 7 =
    // 2, day 28 gives 34 / 7 = 4 and day 29 gives 35 / 7 = 5, which becomes -1 for the last week.
    const int week = (date.day() + 6) / 7;
    return week == 5 ? -1 : week;
}

// Writes the type, the interval and the fields belonging to the current type; fields of the other
// types keep what they held.
void CustomRecurrenceRuleLogic::syncProps()
{
    m_properties->recurrenceType = m_type;
    m_properties->interval = m_interval;
    switch (m_type) {
    case RecurrenceType::weekly:
        m_properties->weekDays.clear();
        for (int day : std::as_const(m_days))
            m_properties->weekDays.append(calendarWeekDay(day));
        break;
    case RecurrenceType::monthly:
        // selectMonthlyRule() emits changed() itself, so returning here keeps it to one signal per
        // call.
        selectMonthlyRule(m_monthlyRule);
        return;
    case RecurrenceType::yearly:
        m_properties->month = m_startDate.month();
        break;
    case RecurrenceType::daily:
        break;
    }
    Q_EMIT changed();
}

void CustomRecurrenceRuleLogic::selectMonthlyRule(const QString &key)
{
    m_monthlyRule = key;
    if (key == monthlyDay) {
        m_properties->dayOfWeek = 0;
        m_properties->week = 0;
        m_properties->dayOfMonth = m_dayOfMonth;
    } else if (key == monthlyWeek) {
        // The day of the month keeps its old value here. The constructor tests the week first, so
        // the rule is still read back as a weekday rule.
        m_properties->week = m_weekNumber;
        m_properties->dayOfWeek = m_dayOfWeek;
    } else {
        // Reached for any key other than the two above. A day of -1 stands for the last day of the
        // month, and the constructor recognises it as such.
        m_properties->dayOfWeek = 0;
        m_properties->week = 0;
        m_properties->dayOfMonth = -1;
    }
    Q_EMIT changed();
}

void CustomRecurrenceRuleLogic::toggleWeekDay(int dayOfWeek)
{
    if (m_days.contains(dayOfWeek)) {
        // The last chosen weekday stays chosen.
        if (m_days.size() > 1)
            m_days.removeAll(dayOfWeek);
    } else {
        // New days go to the end, so choosing 1, 3 and then 2 lists them as 1, 3, 2, in the
        // properties and in the displayed text alike.
        m_days.append(dayOfWeek);
    }
    m_properties->weekDays.clear();
    for (int day : std::as_const(m_days))
        m_properties->weekDays.append(calendarWeekDay(day));
    Q_EMIT changed();
}

void CustomRecurrenceRuleLogic::setType(RecurrenceType type)
{
    m_type = type;
    syncProps();
}

void CustomRecurrenceRuleLogic::setIntervalText(const QString &text)
{
    // Runs on each edit, so typing 12 stores 1 and then 12, and typing 1500 ends at 999.
    m_interval = RecurrenceNumber::fromText(text);
    m_properties->interval = m_interval;
    Q_EMIT changed();
}

// Takes 1 for Monday to 7 for Sunday; any other number gives an empty string.
QString CustomRecurrenceRuleLogic::weekdayFullName(int dayOfWeek)
{
    const auto t = L();
    switch (dayOfWeek) {
    case 1: return t->tableSettingWeekdayMon();
    case 2: return t->tableSettingWeekdayTue();
    case 3: return t->tableSettingWeekdayWed();
    case 4: return t->tableSettingWeekdayThu();
    case 5: return t->tableSettingWeekdayFri();
    case 6: return t->tableSettingWeekdaySat();
    case 7: return t->tableSettingWeekdaySun();
    }
    return {};
}

QString CustomRecurrenceRuleLogic::weekdayLetter(int dayOfWeek)
{
    const auto t = L();
    switch (dayOfWeek) {
    case 1: return t->recWeekShortMon();
    case 2: return t->recWeekShortTue();
    case 3: return t->recWeekShortWed();
    case 4: return t->recWeekShortThu();
    case 5: return t->recWeekShortFri();
    case 6: return t->recWeekShortSat();
    case 7: return t->recWeekShortSun();
    }
    return {};
}

QString CustomRecurrenceRuleLogic::unit() const
{
    const auto t = L();
    switch (m_type) {
    case RecurrenceType::daily: return t->recUnitDay();
    case RecurrenceType::weekly: return t->recUnitWeek();
    case RecurrenceType::monthly: return t->recUnitMonth();
    case RecurrenceType::yearly: return t->recUnitYear();
    }
    return {};
}

QString CustomRecurrenceRuleLogic::weekNumberLabel() const
{
    // The -1 has to be caught before recWeekN(), which is meant for a plain week number.
    return m_weekNumber == -1 ? L()->recLastWeek() : L()->recWeekN(m_weekNumber);
}

QString CustomRecurrenceRuleLogic::selectedDaysText() const
{
    QStringList names;
    for (int day : m_days)
        names << weekdayFullName(day);
    return names.join(QStringLiteral("、"));
}

QString CustomRecurrenceRuleLogic::summaryText() const
{
    const auto t = L();
    switch (m_type) {
    case RecurrenceType::weekly:
        return t->recSummaryWeekly(m_interval, unit(), selectedDaysText());
    case RecurrenceType::monthly: {
        const QString detail = m_monthlyRule == monthlyDay ? t->recMonthlyDayDesc(m_dayOfMonth)
                               : m_monthlyRule == monthlyWeek
                                   ? t->recMonthlyWeekDesc(weekNumberLabel(), weekdayFullName(m_dayOfWeek))
                                   : t->recMonthlyLastDesc();
        return t->recSummaryMonthly(m_interval, unit(), detail);
    }
    // Daily and yearly rules have no detail to add, so they share the text below and differ by the
    // unit word in it.
    case RecurrenceType::daily:
    case RecurrenceType::yearly:
        break;
    }
    return t->recSummaryDaily(m_interval, unit());
}
#include "moc_custom_recurrence_rule_logic.cpp"
