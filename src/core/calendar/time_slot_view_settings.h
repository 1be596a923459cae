#pragma once

#include <QList>
#include <QString>

// How the day, week and work-week views lay out their time slots.
struct TimeSlotViewSettings {
    double startHour = 0;
    double endHour = 24;
    // 1 = Monday ... 7 = Sunday; hidden in the work-week view.
    QList<int> nonWorkingDays{6, 7};
    int timeIntervalMinutes = 60;
    // Logical pixels per slot; -1 stretches the slots to fill the view.
    double timeIntervalHeight = -1;
    // Patterns in date-format letters: "HH:mm" or "ah:mm" (a = AM/PM marker).
    QString timeFormat = QStringLiteral("HH:mm");
    QString dateFormat = QStringLiteral("d");
    QString dayFormat = QStringLiteral("EEE");

    bool operator==(const TimeSlotViewSettings &) const = default;
};
