#pragma once

#include "core/calendar/time_slot_layout.h"

#include <QRectF>

class QPainter;
struct CalendarContext;
struct CalendarStyle;
struct DragGhost;
struct TimeSlotFrame;

// Draws a day, week or work-week view: the same code serves the screen and off-screen images.
namespace TimeSlotPainter {

void paint(QPainter &painter, const TimeSlotFrame &frame, const CalendarContext &context,
           const CalendarStyle &style, const QList<PlacedAppointment> &pieces,
           const DragGhost *ghost);

// Where each visible piece of a time region lies, with the index of its region.
struct RegionPiece {
    QRectF rect;
    int region;
};
QList<RegionPiece> regionPieces(const TimeSlotFrame &frame, const CalendarContext &context);

} // namespace TimeSlotPainter
