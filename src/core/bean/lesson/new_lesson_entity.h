#pragma once

#include "core/bean/lesson/appointment_type.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

// One lesson: a single lesson, a series (its first occurrence and rule), or a changed
// occurrence of a series. Read from replies, written back and sent in request bodies.
class NewLessonEntity {
public:
    static constexpr const char *typeName = "NewLessonEntity";
    static constexpr QRgb defaultColor = 0xFF01A1EF;

    // What a changed occurrence takes instead of the series' own values.
    struct OccurrenceChanges {
        std::optional<QString> pTitle;
        std::optional<QColor> pColor;
        std::optional<double> pLessonHour;
        std::optional<int> pStates;
    };

    // Invalid until set; a reply without both never becomes a record.
    QDateTime startTime;
    QDateTime endTime;
    std::optional<QString> id;
    std::optional<QString> recurrenceRule;
    // Kept for the wire only; request bodies send the computed kind instead.
    int type = 1;
    std::optional<QString> note;
    // 0 not completed, 1 completed, 2 cancelled, 3 on leave, 4 deleted from its series.
    int states = 0;
    std::optional<QString> userId;
    std::optional<QString> recurrenceId;
    // The last day of a series; "recurrenceEndDate" in request bodies.
    std::optional<QDateTime> recurrenceEndData;
    // Student ids joined by "," without spaces.
    std::optional<QString> memberIds;
    std::optional<QString> title;
    QColor color = QColor::fromRgba(defaultColor);
    double lessonHour = 1.0;
    std::optional<QList<QDateTime>> exceptionDates;
    std::optional<QString> tags;
    // Set by the lesson form; never read from a reply.
    std::optional<QString> scheduleId;
    std::optional<int> reminderMinutes;

    // Raises JsonElementLeftOut when the start or end cannot be read.
    static NewLessonEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The body parts of the series and occurrence changes ("newLesson", "lesson").
    QJsonObject convertJson() const;
    // The body of adding a lesson: students as a list, with the reminder.
    QJsonObject convertJsonV2() const;

    AppointmentType getLessonType() const;
    bool isPatternLesson() const { return getLessonType() == AppointmentType::Pattern; }
    bool isChangedOccurrenceLesson() const
    {
        return getLessonType() == AppointmentType::ChangedOccurrence;
    }

    std::chrono::milliseconds getDuration() const;
    // "2024年05月01日 周三 · 下午 02:05 ～ 15:05" in the china flavour.
    QString getTimeStr() const;
    // "2024-05-01 14:05 ～ 15:05" in the china flavour.
    QString getSimpleTimeStr() const;
    QString getStateStr() const;
    // Nothing when there are no students.
    std::optional<QString> getMemberIds() const;

    // One occurrence of this series at new times; a null start keeps the series' start.
    NewLessonEntity createChangedOccurrenceLesson(const QDateTime &newEndTime,
        const std::optional<QDateTime> &newStartTime, const OccurrenceChanges &changes = {}) const;

    // The same lesson: equal id, start and end.
    bool operator==(const NewLessonEntity &other) const;
};

size_t qHash(const NewLessonEntity &lesson, size_t seed = 0);
