/*
 * Words a repeat preset for the option list and turns it into recurrence properties. The value
 * picks the branch in both, and startDate supplies the weekday, day or month. The default variant
 * only fills in the start and the open end, then passes on to createRecurrenceProperties, which
 * sets the preset's own part.
 */
#include "core/bean/recurrence_rule_bean.h"

#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"

QString RecurrenceRuleBean::getValueStr() const
{
    const auto texts = L();
    switch (value) {
    case 1:
        return texts->recurrenceEveryDay();
    case 2:
        return texts->recurrenceEveryWeekday(
            IcuDateFormat::formatSkeleton(startDate, QStringLiteral("E"), texts->localeName()));
    case 3:
        return texts->recurrenceEveryMonthDay(startDate.date().day());
    case 4:
        return texts->recurrenceEveryYearDate(
            IcuDateFormat::formatSkeleton(startDate, QStringLiteral("MMMd"), texts->localeName()));
    default:
        return texts->recCustomOption();
    }
}

RecurrenceProperties RecurrenceRuleBean::createDefaultRecurrenceProperties() const
{
    RecurrenceProperties properties;
    properties.startDate = startDate;
    properties.recurrenceRange = RecurrenceRange::noEndDate;
    return createRecurrenceProperties(properties);
}

RecurrenceProperties RecurrenceRuleBean::createRecurrenceProperties(
    RecurrenceProperties properties) const
{
    const QDate day = startDate.date();
    properties.interval = 1;
    switch (value) {
    case 1:
        properties.recurrenceType = RecurrenceType::daily;
        break;
    case 3:
        properties.recurrenceType = RecurrenceType::monthly;
        // Replaces a week the passed properties may carry; a start on 15 March then gives
        // dayOfMonth 15.
        properties.week = 0;
        properties.dayOfMonth = day.day();
        break;
    case 4:
        properties.recurrenceType = RecurrenceType::yearly;
        properties.week = 0;
        properties.month = day.month();
        properties.dayOfMonth = day.day();
        break;
    default:
        // Custom values land here together with 2, so a custom rule starts out weekly on the
        // start's weekday. Any weekdays already in the properties are replaced by this single one.
        properties.recurrenceType = RecurrenceType::weekly;
        properties.weekDays = {calendarWeekDay(day.dayOfWeek())};
        break;
    }
    return properties;
}
