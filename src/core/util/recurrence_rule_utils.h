#pragma once

#include "core/util/recurrence_properties.h"

#include <QHash>
#include <QString>

// The check made before a generated rule is sent, and one-line summaries of a repeat rule in
// the current texts. Summaries never fail: a rule text that cannot be read gives "".
class RecurrenceRuleUtils {
public:
    static bool recurrenceRuleIsOk(const QString &rule);
    // A series' rule ending on the day before the occurrence at cutStart (cutStart minus 24
    // hours), written for the series' own start and end; "" when the rule cannot be read.
    // Callers still check it with recurrenceRuleIsOk before sending it.
    static QString ruleEndingBefore(const QString &rule, const QDateTime &seriesStart,
                                    const QDateTime &seriesEnd, const QDateTime &cutStart);

    // From the properties the lesson forms edit: the pattern (shown with interval 1, the
    // interval has its own line), the interval and the end.
    static QString getRecurrenceRule(const RecurrenceProperties &properties);
    static QString getRecurrenceInterval(const RecurrenceProperties &properties);
    static QString getRecurrenceEnd(const RecurrenceProperties &properties);

    // From the rule text itself, as a lesson's detail shows it.
    static QString getRecurrenceRuleByStr(const QString &rule);

private:
    using Keys = QHash<QString, QString>;
    static QString summaryWithInterval(const QString &frequency, int interval, const QString &unit,
        const Keys &keys, const QString &fallback);
    static std::optional<QString> frequencySummary(
        const QString &frequency, int interval, const QString &unit, const Keys &keys);
    static QString monthlyDetail(const Keys &keys);
    static QString weekdayFromRule(const QString &code);
    static QString weekdayFromCalendarDay(CalendarWeekDay day);
    static QString weekdayFromDateTime(int dayOfWeek);
    static QString formatMonthDay(int month, int day);
    static QString formatLocaleDate(const QDate &date);
    static QString listSeparator();
    static QString unitForType(RecurrenceType type);
};
