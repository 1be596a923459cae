#pragma once

#include <QPointF>
#include <QRectF>

class QPainter;
struct Appointment;
struct CalendarContext;
struct CalendarStyle;
struct DragGhost;

// What a drag draws on top of a view: the lesson where it would land, and its start time.
namespace DragGhostPainter {

// The text of the time indicator.
QString indicatorText(const DragGhost &ghost, const CalendarContext &context);

// A lesson's cell in a time-slot or timeline view, dimmed while a ghost of it is out.
void paintLesson(QPainter &painter, const QRectF &rect, const Appointment &appointment,
                 const CalendarContext &context, const CalendarStyle &style,
                 const DragGhost *ghost);

// One piece of the ghost, see-through over the cells below.
void paintCell(QPainter &painter, const QRectF &rect, const Appointment &appointment,
               const CalendarContext &context, const CalendarStyle &style);

// The indicator pill. Its vertical centre sits on anchor.y(); it starts at anchor.x() and
// is pushed back inside bounds.
void paintIndicator(QPainter &painter, const QPointF &anchor, const QString &text,
                    const QRectF &bounds, const CalendarStyle &style);

} // namespace DragGhostPainter
