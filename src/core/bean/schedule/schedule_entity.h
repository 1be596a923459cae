#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <optional>

// One schedule: a named timetable that every lesson belongs to.
struct ScheduleEntity {
    // Absent for the local default schedule.
    std::optional<QString> id;
    std::optional<QString> userId;
    // As stored; shown through the schedule-name formatter.
    QString name;
    std::optional<QColor> color;
    bool isDefault = false;
    int sortOrder = 0;

    // Raises JsonConvertError for a "sortOrder" that is not an integer.
    static ScheduleEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    bool operator==(const ScheduleEntity &) const = default;
};
