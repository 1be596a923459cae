#pragma once

#include "core/calendar/time_slot_layout.h"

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

} // namespace TimeSlotPainter
