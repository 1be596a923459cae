#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One coming occurrence of a student's lessons.
class MemberUpcomingLessonEntity {
public:
    QString lessonId;
    // Unique per occurrence; drops duplicates between pages.
    QString occurrenceKey;
    // The occurrence's start as the lesson detail expects it.
    QDateTime selectedDateTime;
    QString title;
    QDateTime startTime;
    QDateTime endTime;
    // ARGB.
    std::optional<qint64> color;
    int states = 0;
    int type = 1;
    std::optional<QString> scheduleName;

    // Never fails: each value it cannot read falls back.
    static MemberUpcomingLessonEntity fromMap(const QJsonObject &map);

private:
    // Milliseconds since the epoch or ISO-8601 text, in local time; else the fallback, else
    // the epoch.
    static QDateTime parseDateTime(
        const QJsonValue &value, const std::optional<QDateTime> &fallback = std::nullopt);
};
