#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One weekly rest period of the tutor.
struct TeacherRestTimeEntity {
    // Absent until saved.
    std::optional<QString> id;
    // 1 = Monday to 7 = Sunday.
    int weekday = 1;
    // Minutes after midnight; 1440 is the midnight that ends the day.
    int startMinute = 0;
    int endMinute = 60;

    // Never fails: unreadable values fall back; a missing end is an hour after the start.
    static TeacherRestTimeEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // "12:00-13:00"
    QString timeLabel() const;
    // The weekday's full name; empty outside 1 to 7.
    QString weekdayLabel() const;

    // 90 -> "01:30", 1440 -> "24:00".
    static QString formatMinute(int minutes);
};
