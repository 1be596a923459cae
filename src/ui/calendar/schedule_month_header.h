#pragma once

#include <QString>

class QDate;
class QPainter;
class QRectF;
struct AppThemeColors;

// The timetable's month header in the schedule view: the month's picture, and its name with
// the year written over it.
namespace ScheduleMonthHeader {

// "2024年1月", "January 2024": the month in the text language.
QString title(const QDate &month);

void paint(QPainter &painter, const QRectF &rect, const QDate &month, const AppThemeColors &colors);

} // namespace ScheduleMonthHeader
