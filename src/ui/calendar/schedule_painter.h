#pragma once

#include "core/calendar/schedule_rows.h"

class QPainter;
struct CalendarContext;
struct CalendarStyle;
struct ScheduleFrame;

// Draws the schedule view's list scrolled by scrollY; shared by the screen and images.
namespace SchedulePainter {

void paint(QPainter &painter, const ScheduleFrame &frame, const QList<ScheduleRow> &rows,
           const CalendarContext &context, const CalendarStyle &style, double scrollY);

} // namespace SchedulePainter
