#pragma once

#include <QColor>

// The fixed colour families of the statistics cards, each with a light and a dark member.
struct StatisticsTileColors {
    QColor background;
    QColor border; // invalid: no border
    QColor title;
    QColor value;
    QColor unit;
};

struct StatisticsAccent {
    QColor circle;
    QColor ink;
};

namespace StatisticsColors {
// Lesson progress tiles: done, upcoming, overdue, leave.
enum class LessonTile { done, upcoming, overdue, leave };
StatisticsTileColors lessonTile(LessonTile tile, bool dark);
StatisticsAccent lessonHeader(bool dark);

// Attendance tiles: attended, unattended, leave, absent.
enum class AttendanceTile { attended, unattended, leave, absent };
StatisticsTileColors attendanceTile(AttendanceTile tile, bool dark);
StatisticsAccent attendanceHeader(bool dark);
// The total pill of the attendance card: its background and its ink.
StatisticsAccent attendancePill(bool dark);

// Income tiles: payment, consumed, subscription; the value colour is the amount's.
enum class IncomeTile { payment, consumed, subscription };
StatisticsTileColors incomeTile(IncomeTile tile, bool dark);
// The money icon's circle and the total's green.
StatisticsAccent incomeTotal(bool dark);
QColor renewChip(bool dark);
QColor refundChip(bool dark);

// The student hours card's icon square, the same in both themes.
QColor hoursIconSquare();
} // namespace StatisticsColors
