#pragma once

#include "ui/statistics/statistics_card.h"

// The student attendance card of a period. Taps report 0 for the total, then 1 attended,
// 2 unattended, 3 leave, 4 absent.
class LessonAttendanceWidget : public StatisticsCard {
    Q_OBJECT
public:
    LessonAttendanceWidget(int signedCount, int unsignedCount, int leaveCount, int absentCount,
                           QWidget *parent = nullptr);

Q_SIGNALS:
    void itemClicked(int index);
};
