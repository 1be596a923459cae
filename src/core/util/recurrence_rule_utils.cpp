/*
 * Puts a repeat rule into words from the current texts, and shortens a series by rewriting its
 * rule. Two paths lead to a summary: edited properties give separate pattern, interval and end
 * texts, while a rule text is split into a key table, described by its frequency and joined with
 * its ending into one line. Both paths meet in weekdayFromDateTime and formatMonthDay, so weekdays
 * and dates read alike. The functions keep no state between calls. Helpers answer an unreadable
 * value with an empty optional or an empty string, and their callers choose the fallback.
 */
#include "core/util/recurrence_rule_utils.h"

#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"

#include <QStringList>
#include <algorithm>

namespace {

// Missing keys arrive here as empty text, which toInt refuses like any other non-number, so
// callers handle "absent" and "unreadable" in one step.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// UNTIL as rule texts carry it: yyyyMMdd'T'HHmmss, UTC with a trailing "Z", or a bare date.
std::optional<QDate> untilLocalDate(const QString &value)
{
    // Eight characters can only be the bare date. It carries no time, so it is taken as it stands
    // and never shifted between zones.
    if (value.size() == 8) {
        const QDate date = QDate::fromString(value, QStringLiteral("yyyyMMdd"));
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    // The parse format has no place for the "Z", so it is noted and cut off first.
    const bool utc = value.endsWith(QLatin1Char('Z'));
    QDateTime time = QDateTime::fromString(
        utc ? value.chopped(1) : value, QStringLiteral("yyyyMMdd'T'HHmmss"));
    if (!time.isValid())
        return std::nullopt;
    // setTimeSpec keeps the clock reading and changes only the zone it is read in. At UTC+8,
    // 20240310T160000Z becomes 11 March 00:00, so the day is 11 March. Without the "Z" the time is
    // already local and toLocalTime leaves it alone.
    if (utc)
        time.setTimeSpec(Qt::UTC);
    // The day the series ends on the tutor's clock; adding a day to the UTC date would be a
    // day late west of UTC and for UNTIL values at the end of a local day.
    return time.toLocalTime().date();
}

// Joins the ending to the summary. In Chinese both end on and start with the verb ("… 重复" and
// "重复 10 次后结束"): it is said once.
QString recurrenceSummaryWithEnd(const QString &summary, const QString &end)
{
    // The last word of the summary is compared with the first word of the ending. An empty last
    // word, from a summary ending in a space, must not count as a match.
    const QString last = summary.section(QLatin1Char(' '), -1);
    if (!last.isEmpty() && end.section(QLatin1Char(' '), 0, 0) == last)
        return summary.left(summary.size() - last.size()) + end;
    return summary + QLatin1Char(' ') + end;
}
} // namespace

// Looks only for an empty text and an unfilled key, as in "FREQ=WEEKLY;BYDAY=;INTERVAL=1"; it does
// not parse the rule, so a pass says nothing about the other values.
bool RecurrenceRuleUtils::recurrenceRuleIsOk(const QString &rule)
{
    // "=;" is a key whose value the generator could not fill.
    return !rule.isEmpty() && !rule.contains(QLatin1String("=;"));
}

// Reads the rule into properties, replaces only its ending and writes it back, so the frequency,
// interval and days go through as fromRule read them.
QString RecurrenceRuleUtils::ruleEndingBefore(const QString &rule, const QDateTime &seriesStart,
                                              const QDateTime &seriesEnd, const QDateTime &cutStart)
{
    std::optional<RecurrenceProperties> properties = RecurrenceProperties::fromRule(rule, seriesStart);
    if (!properties)
        return {};
    // Setting the range as well as the date matters: a rule that ended after a count, or never,
    // now ends by date. With cutStart on 10 March at 09:00 the end date is 9 March.
    properties->recurrenceRange = RecurrenceRange::endDate;
    properties->endDate = cutStart.addSecs(-24 * 3600).date();
    return properties->toRule(seriesStart, seriesEnd);
}

QString RecurrenceRuleUtils::getRecurrenceRule(const RecurrenceProperties &properties)
{
    const auto texts = L();
    switch (properties.recurrenceType) {
    case RecurrenceType::daily:
        return texts->recSummaryDaily(1, texts->recUnitDay());
    case RecurrenceType::weekly: {
        // A sorted copy, since the properties are const and hold the days in the order given. The
        // enum starts with Sunday, so Friday, Sunday, Monday is listed as Sunday, Monday, Friday.
        QList<CalendarWeekDay> days = properties.weekDays;
        std::sort(days.begin(), days.end());
        QStringList names;
        for (CalendarWeekDay day : days)
            names << weekdayFromCalendarDay(day);
        return texts->recSummaryWeekly(1, texts->recUnitWeek(), names.join(listSeparator()));
    }
    case RecurrenceType::monthly: {
        QString detail;
        // Week 0 selects the day of the month; otherwise dayOfMonth is ignored and week and
        // dayOfWeek decide.
        if (properties.week != 0) {
            const QString week
                = properties.week == -1 ? texts->recLastWeek() : texts->recWeekN(properties.week);
            detail = texts->recMonthlyWeekDesc(week, weekdayFromDateTime(properties.dayOfWeek));
        } else {
            detail = properties.dayOfMonth == -1 ? texts->recMonthlyLastDesc()
                                                 : texts->recMonthlyDayDesc(properties.dayOfMonth);
        }
        return texts->recSummaryMonthly(1, texts->recUnitMonth(), detail);
    }
    case RecurrenceType::yearly:
        return texts->recSummaryYearly(
            1, texts->recUnitYear(), formatMonthDay(properties.month, properties.dayOfMonth));
    }
    return {};
}

QString RecurrenceRuleUtils::getRecurrenceInterval(const RecurrenceProperties &properties)
{
    return L()->recEveryNUnit(properties.interval, unitForType(properties.recurrenceType));
}

QString RecurrenceRuleUtils::getRecurrenceEnd(const RecurrenceProperties &properties)
{
    const auto texts = L();
    // A range of endDate whose date is not valid falls through to the "never" text, so no invalid
    // date reaches the formatter.
    if (properties.recurrenceRange == RecurrenceRange::endDate && properties.endDate.isValid())
        return texts->recSummaryEndDate(formatLocaleDate(properties.endDate));
    if (properties.recurrenceRange == RecurrenceRange::count)
        return texts->recSummaryCount(properties.recurrenceCount);
    return texts->recEndNever();
}

// Builds the line in steps: frequency with interval 1, the same again with the real interval, then
// the endings. Later steps work on the summary of the earlier ones, so their order is the order of
// the words.
QString RecurrenceRuleUtils::getRecurrenceRuleByStr(const QString &rule)
{
    Keys keys;
    for (const QString &part : rule.split(QLatin1Char(';'))) {
        const QStringList pieces = part.split(QLatin1Char('='));
        // One part without "=" gives up the whole text. That covers an empty rule and one with a
        // trailing ";", as both split into an empty part.
        if (pieces.size() < 2)
            return {};
        // A key that occurs twice keeps its last value, because insert replaces.
        keys.insert(pieces[0], pieces[1]);
    }

    const auto texts = L();
    // The plain "every" text remains when FREQ is missing or unknown, or when the BY keys say too
    // little for a fuller summary.
    QString summary = texts->recEvery();
    const QString frequency = keys.value(QStringLiteral("FREQ"));
    if (keys.contains(QStringLiteral("FREQ"))) {
        QString unit;
        if (frequency == QLatin1String("YEARLY"))
            unit = texts->recUnitYear();
        else if (frequency == QLatin1String("MONTHLY"))
            unit = texts->recUnitMonth();
        else if (frequency == QLatin1String("WEEKLY"))
            unit = texts->recUnitWeek();
        else if (frequency == QLatin1String("DAILY"))
            unit = texts->recUnitDay();
        summary = frequencySummary(frequency, 1, unit, keys).value_or(summary);

        const auto interval = keys.constFind(QStringLiteral("INTERVAL"));
        // An interval that is no number is read as 1, which gives the same summary again.
        // "FREQ=DAILY;INTERVAL=3" is first described with 1, then with 3.
        if (interval != keys.constEnd() && *interval != QLatin1String("1"))
            summary = summaryWithInterval(
                frequency, wholeNumber(*interval).value_or(1), unit, keys, summary);
    }

    const auto until = keys.constFind(QStringLiteral("UNTIL"));
    if (until != keys.constEnd()) {
        const std::optional<QDate> date = untilLocalDate(*until);
        // An unreadable end empties the whole summary, so the series is not shown as if it had no
        // end.
        if (!date)
            return {};
        summary = recurrenceSummaryWithEnd(
            summary, texts->recSummaryEndDate(formatLocaleDate(*date)));
    }
    const auto count = keys.constFind(QStringLiteral("COUNT"));
    if (count != keys.constEnd())
        summary = recurrenceSummaryWithEnd(
            summary, texts->recSummaryCount(wholeNumber(*count).value_or(1)));
    return summary;
}

// Whether frequencySummary finds a text does not depend on the interval, so the fallback is used
// just where the first try with interval 1 found nothing either.
QString RecurrenceRuleUtils::summaryWithInterval(const QString &frequency, int interval,
    const QString &unit, const Keys &keys, const QString &fallback)
{
    return frequencySummary(frequency, interval, unit, keys).value_or(fallback);
}

// The summary of a rule's frequency and its BY keys, or nothing when they say too little.
std::optional<QString> RecurrenceRuleUtils::frequencySummary(
    const QString &frequency, int interval, const QString &unit, const Keys &keys)
{
    const auto texts = L();
    if (frequency == QLatin1String("DAILY"))
        return texts->recSummaryDaily(interval, unit);
    if (frequency == QLatin1String("WEEKLY")) {
        if (!keys.contains(QStringLiteral("BYDAY")))
            return std::nullopt;
        QStringList names;
        // Names follow the order of the rule text; unlike getRecurrenceRule, nothing is sorted
        // here.
        for (const QString &code : keys.value(QStringLiteral("BYDAY")).split(QLatin1Char(',')))
            names << weekdayFromRule(code);
        return texts->recSummaryWeekly(interval, unit, names.join(listSeparator()));
    }
    if (frequency == QLatin1String("MONTHLY")) {
        if (!keys.contains(QStringLiteral("BYMONTHDAY")) && !keys.contains(QStringLiteral("BYDAY")))
            return std::nullopt;
        return texts->recSummaryMonthly(interval, unit, monthlyDetail(keys));
    }
    if (frequency == QLatin1String("YEARLY")) {
        // Both numbers are required, and formatMonthDay must accept the pair: month 2 with day 30
        // yields no summary.
        const std::optional<int> month = wholeNumber(keys.value(QStringLiteral("BYMONTH")));
        const std::optional<int> day = wholeNumber(keys.value(QStringLiteral("BYMONTHDAY")));
        if (!month || !day)
            return std::nullopt;
        const QString monthDay = formatMonthDay(*month, *day);
        if (monthDay.isEmpty())
            return std::nullopt;
        return texts->recSummaryYearly(interval, unit, monthDay);
    }
    return std::nullopt;
}

QString RecurrenceRuleUtils::monthlyDetail(const Keys &keys)
{
    const auto texts = L();
    const auto monthDay = keys.constFind(QStringLiteral("BYMONTHDAY"));
    // BYMONTHDAY wins when BYDAY is present too. frequencySummary has already made sure that at
    // least one of them is there.
    if (monthDay != keys.constEnd()) {
        if (*monthDay == QLatin1String("-1"))
            return texts->recMonthlyLastDesc();
        return texts->recMonthlyDayDesc(wholeNumber(*monthDay).value_or(1));
    }
    const QString position = keys.value(QStringLiteral("BYSETPOS"));
    // A missing or unreadable BYSETPOS means the first week. "BYDAY=TU;BYSETPOS=3" gives week 3
    // with Tuesday.
    const QString week = position == QLatin1String("-1")
        ? texts->recLastWeek()
        : texts->recWeekN(wholeNumber(position).value_or(1));
    return texts->recMonthlyWeekDesc(week, weekdayFromRule(keys.value(QStringLiteral("BYDAY"))));
}

// A code with blanks around it, such as " MO", is sent on as day 0, which has no name and gives
// "".
QString RecurrenceRuleUtils::weekdayFromRule(const QString &code)
{
    // Only the bare codes: "2MO" or "MO,WE" name no single weekday.
    return weekdayFromDateTime(code.trimmed() == code ? dayOfWeekFromCode(code) : 0);
}

// The enum's own values cannot be used as day numbers: Sunday is 0 there but 7 in
// weekdayFromDateTime, hence the step through dayOfWeekOf.
QString RecurrenceRuleUtils::weekdayFromCalendarDay(CalendarWeekDay day)
{
    return weekdayFromDateTime(dayOfWeekOf(day));
}

QString RecurrenceRuleUtils::weekdayFromDateTime(int dayOfWeek)
{
    const auto texts = L();
    switch (dayOfWeek) {
    case 1:
        return texts->weekdayMon();
    case 2:
        return texts->weekdayTue();
    case 3:
        return texts->weekdayWed();
    case 4:
        return texts->weekdayThu();
    case 5:
        return texts->weekdayFri();
    case 6:
        return texts->weekdaySat();
    case 7:
        return texts->weekdaySun();
    default:
        return {};
    }
}

QString RecurrenceRuleUtils::formatMonthDay(int month, int day)
{
    // 2000 is a leap year, so 29 February passes; a negative day counts from the month's end.
    const QDate first(2000, month, 1);
    // Refuses a month outside 1 to 12 before its length is used below.
    if (!first.isValid())
        return {};
    // For April and -1 this is 1 April plus 30 - 1 = 29 days, so 30 April. Day 0 takes the other
    // branch and makes an invalid date.
    const QDate date = day < 0 ? first.addDays(first.daysInMonth() + day) : QDate(2000, month, day);
    // The month is compared because a large negative day runs out of it: April and -31 lands on 31
    // March, which is valid but wrong.
    if (!date.isValid() || date.month() != month)
        return {};
    // Noon keeps the day whatever zone the formatter settles on.
    return IcuDateFormat::formatSkeleton(
        QDateTime(date, QTime(12, 0)), QStringLiteral("MMMd"), L()->localeName());
}

QString RecurrenceRuleUtils::formatLocaleDate(const QDate &date)
{
    return IcuDateFormat::formatSkeleton(
        QDateTime(date, QTime(12, 0)), QStringLiteral("yMMMd"), L()->localeName());
}

QString RecurrenceRuleUtils::listSeparator()
{
    // The prefix covers regional names too, such as zh_CN and zh_TW.
    return L()->localeName().startsWith(QLatin1String("zh")) ? QStringLiteral("、")
                                                             : QStringLiteral(", ");
}

QString RecurrenceRuleUtils::unitForType(RecurrenceType type)
{
    const auto texts = L();
    switch (type) {
    case RecurrenceType::daily:
        return texts->recUnitDay();
    case RecurrenceType::weekly:
        return texts->recUnitWeek();
    case RecurrenceType::monthly:
        return texts->recUnitMonth();
    case RecurrenceType::yearly:
        return texts->recUnitYear();
    }
    return {};
}
