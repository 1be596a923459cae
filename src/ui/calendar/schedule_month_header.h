#pragma once

#include <QString>

class QDate;
class QPainter;
class QRectF;
struct AppThemeColors;

// The timetable's month header in the schedule view: the month's picture, and its name with
// the year written over it.
namespace ScheduleMonthHeader {

// "一月 2024".
QString title(const QDate &month);

void paint(QPainter &painter, const QRectF &rect, const QDate &month, const AppThemeColors &colors);

} // namespace ScheduleMonthHeader
