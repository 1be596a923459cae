#pragma once

#include "core/calendar/timeline_layout.h"

class QPainter;
struct CalendarContext;
struct CalendarStyle;
struct DragGhost;
struct TimelineFrame;

// Draws a timeline view: the same code serves the screen and off-screen images.
namespace TimelinePainter {

// ghostLane: the lane the ghost is drawn in while a drag runs.
void paint(QPainter &painter, const TimelineFrame &frame, const CalendarContext &context,
           const CalendarStyle &style, const QList<TimelineBar> &bars, const DragGhost *ghost,
           int ghostLane);

} // namespace TimelinePainter
