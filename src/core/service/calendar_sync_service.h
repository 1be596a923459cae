#pragma once

#include "core/bean/lesson/new_lesson_entity.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Mirrors lessons into the device's calendar. Switched off in this edition: the callers call
// it where a lesson is created, moved, edited or deleted, and it changes nothing.
class CalendarSyncService {
public:
    // What the bridge reads of a lesson record.
    struct Lesson {
        QString id;
        QString title;
        QString note;
        QDateTime startTime;
        QDateTime endTime;
        QString recurrenceRule;
        std::optional<QDateTime> recurrenceEndData;
    };

    // The device calendar's form of a repeat rule.
    struct DeviceRecurrenceRule {
        enum class Frequency { daily, weekly, monthly, yearly };
        Frequency frequency = Frequency::daily;
        std::optional<int> interval;
        std::optional<int> count;
        std::optional<QDateTime> endDate;
        QList<Qt::DayOfWeek> daysOfWeek;
        std::optional<int> dayOfMonth;
        std::optional<int> month;
    };

    static constexpr bool isEnabled = false;

    // What the bridge reads of a stored lesson.
    static Lesson lessonOf(const NewLessonEntity &lesson);

    static CalendarSyncService &instance();

    QCoro::Task<void> syncLesson(Lesson lesson);
    QCoro::Task<void> updateCalendarEvent(Lesson lesson);
    QCoro::Task<void> deleteCalendarEvent(QString lessonId);

    // The rule text of a lesson as the device calendar's rule; the lesson's series end stands
    // in for a missing or unreadable UNTIL. BYSETPOS is not carried over.
    static std::optional<DeviceRecurrenceRule> parseRRule(
        const QString &rule, const Lesson &lesson);
    // yyyyMMdd'T'HHmmss or yyyyMMdd, read as local time; a "Z" is ignored.
    static std::optional<QDateTime> parseUntilDate(const QString &text);
    static std::optional<Qt::DayOfWeek> parseDayOfWeek(const QString &code);

private:
    CalendarSyncService() = default;
};
