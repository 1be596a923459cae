/*
 * Translates lessons and their repeat rules into the forms a device calendar needs, while the
 * calls meant to change that calendar return without touching one. parseRRule does the main work:
 * it splits the rule into keys, maps the ones it knows and uses parseUntilDate and parseDayOfWeek
 * for the end and the weekdays. Values it cannot read are left out, except the frequency, without
 * which there is no rule at all.
 */
#include "core/service/calendar_sync_service.h"

#include "core/util/recurrence_properties.h"

#include <QHash>
#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcCalendarSync, "kestrova.calendarsync")

namespace {

// Empty, non-decimal or overflowing text gives nothing. A sign is accepted, so "-1" gives -1, and
// range checks stay with the callers.
std::optional<int> number(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

CalendarSyncService &CalendarSyncService::instance()
{
    static CalendarSyncService service;
    return service;
}

CalendarSyncService::Lesson CalendarSyncService::lessonOf(const NewLessonEntity &lesson)
{
    return {lesson.id.value_or(QString()), lesson.title.value_or(QString()),
            lesson.note.value_or(QString()), lesson.startTime, lesson.endTime,
            lesson.recurrenceRule.value_or(QString()), lesson.recurrenceEndData};
}

QCoro::Task<void> CalendarSyncService::syncLesson(Lesson lesson)
{
    // Titles are often students' names, which stay out of the log.
    qCInfo(lcCalendarSync).noquote()
        << QStringLiteral("CalendarSync syncLesson: isEnabled=%1, lessonId=%2, title=%3")
               .arg(isEnabled ? QStringLiteral("true") : QStringLiteral("false"), lesson.id,
                   lesson.title.isEmpty() ? QString() : QStringLiteral("<hidden>"));
    co_return;
}

QCoro::Task<void> CalendarSyncService::updateCalendarEvent(Lesson)
{
    co_return;
}

QCoro::Task<void> CalendarSyncService::deleteCalendarEvent(QString)
{
    co_return;
}

std::optional<CalendarSyncService::DeviceRecurrenceRule> CalendarSyncService::parseRRule(
    const QString &rule, const Lesson &lesson)
{
    QHash<QString, QString> keys;
    for (const QString &part : rule.split(QLatin1Char(';'))) {
        // A part without exactly one "=" is skipped, which covers the empty piece after a trailing
        // semicolon. Keys are case-sensitive and a repeated key keeps its last value. The rule
        // must come without an "RRULE:" prefix, or the first key would not match.
        const QStringList pieces = part.split(QLatin1Char('='));
        if (pieces.size() == 2)
            keys.insert(pieces[0], pieces[1]);
    }

    using Frequency = DeviceRecurrenceRule::Frequency;
    static const QHash<QString, Frequency> frequencies {
        { QStringLiteral("DAILY"), Frequency::daily },
        { QStringLiteral("WEEKLY"), Frequency::weekly },
        { QStringLiteral("MONTHLY"), Frequency::monthly },
        { QStringLiteral("YEARLY"), Frequency::yearly },
    };
    const auto frequency = frequencies.constFind(keys.value(QStringLiteral("FREQ")));
    if (frequency == frequencies.constEnd())
        return std::nullopt;

    DeviceRecurrenceRule result;
    result.frequency = *frequency;
    // A missing INTERVAL means 1, while an unreadable one leaves the field empty.
    result.interval = keys.contains(QStringLiteral("INTERVAL"))
        ? number(keys.value(QStringLiteral("INTERVAL")))
        : std::optional<int>(1);
    if (keys.contains(QStringLiteral("COUNT")))
        result.count = number(keys.value(QStringLiteral("COUNT")));
    if (keys.contains(QStringLiteral("UNTIL")))
        result.endDate = parseUntilDate(keys.value(QStringLiteral("UNTIL")));
    // The series end applies beside COUNT too, so a result may hold both a count and an end date.
    if (!result.endDate)
        result.endDate = lesson.recurrenceEndData;
    if (keys.contains(QStringLiteral("BYDAY"))) {
        for (const QString &code : keys.value(QStringLiteral("BYDAY")).split(QLatin1Char(','))) {
            if (const auto day = parseDayOfWeek(code))
                result.daysOfWeek.append(*day);
        }
    }
    // One day fits here: "15" gives 15, but the list "1,15" is no number and leaves the field
    // empty.
    if (keys.contains(QStringLiteral("BYMONTHDAY")))
        result.dayOfMonth = number(keys.value(QStringLiteral("BYMONTHDAY")));
    const std::optional<int> month = number(keys.value(QStringLiteral("BYMONTH")));
    if (month && *month >= 1 && *month <= 12)
        result.month = month;
    return result;
}

std::optional<QDateTime> CalendarSyncService::parseUntilDate(const QString &text)
{
    const QString value = QString(text).remove(QLatin1Char('Z'));
    // Fields sit at fixed positions, and a text too short for one gives nothing. With "T093000"
    // after the eight date digits, the T is at position 8, so 09, 30 and 00 start at 9, 11 and 13.
    auto field = [&](qsizetype from, qsizetype length) {
        return value.size() >= from + length ? number(value.mid(from, length)) : std::nullopt;
    };
    const auto year = field(0, 4), month = field(4, 2), day = field(6, 2);
    if (!year || !month || !day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    QTime time(0, 0);
    if (value.contains(QLatin1Char('T'))) {
        const auto hour = field(9, 2), minute = field(11, 2), second = field(13, 2);
        if (!hour || !minute || !second)
            return std::nullopt;
        time = QTime(*hour, *minute, *second);
    }
    // QDate and QTime can be built from impossible numbers and only report them as invalid, so
    // month 13 or hour 24 is caught here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

std::optional<Qt::DayOfWeek> CalendarSyncService::parseDayOfWeek(const QString &code)
{
    const int day = dayOfWeekFromCode(code);
    // 0 stands for no day, as Qt's weekdays run from 1 for Monday to 7 for Sunday.
    return day == 0 ? std::nullopt : std::optional<Qt::DayOfWeek>(Qt::DayOfWeek(day));
}
