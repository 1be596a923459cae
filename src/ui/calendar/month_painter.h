#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QDate;
class QPainter;
struct CalendarContext;
struct CalendarStyle;
struct MonthFrame;

// Draws the month view; shared by the screen and off-screen images.
namespace MonthPainter {

// Indices into the context's appointments per visible day; a lesson crossing midnight is
// listed on both days.
QHash<QDate, QList<int>> appointmentsByDay(const CalendarContext &context);

// What the agenda under the month says when the chosen day has no lessons.
QString agendaPlaceholder(const CalendarContext &context);

void paint(QPainter &painter, const MonthFrame &frame, const CalendarContext &context,
           const CalendarStyle &style, const QHash<QDate, QList<int>> &byDay, double agendaScroll);

} // namespace MonthPainter
