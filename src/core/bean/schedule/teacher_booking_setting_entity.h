#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The tutor's rules for bookings by students.
struct TeacherBookingSettingEntity {
    std::optional<QString> id;
    // 1 when students may book.
    int bookingEnabled = 1;
    // Below 1: no limit.
    int bookingMinAdvanceMinutes = 0;
    int scheduleStartMinute = 0;
    int scheduleEndMinute = 1440;

    // Never fails: unreadable values fall back to the defaults.
    static TeacherBookingSettingEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // In whole days, else whole hours, else minutes.
    QString minAdvanceLabel() const;
};
