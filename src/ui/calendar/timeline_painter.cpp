/*
 * Paints a timeline in layers, back to front: the surface, then the body under a clip, then the
 * header, then the drag indicator. The body holds today's column, time regions, grid lines, the
 * selected slot, the lesson bars and the ghost. Regions, ghost and indicator get their x ranges
 * from one helper, so they line up with each other at a given scroll position. Nothing is kept
 * between calls: positions come from the frame and content from the context, and both must
 * describe the same list of days.
 */
#include "ui/calendar/timeline_painter.h"

#include "core/calendar/calendar_texts.h"
#include "core/calendar/day_segments.h"
#include "ui/calendar/calendar_context.h"
#include "ui/calendar/calendar_style.h"
#include "ui/calendar/default_calendar_painters.h"
#include "ui/calendar/drag_ghost.h"
#include "ui/calendar/drag_ghost_painter.h"
#include "ui/calendar/timeline_frame.h"

#include <QPainter>

namespace TimelinePainter {

namespace {
// The x range a moment range covers, cut to the hours shown; empty when it misses them.
QList<QPair<double, double>> spans(const TimelineFrame &frame, const CalendarContext &context,
                                   const QDateTime &start, const QDateTime &end)
{
    QList<QPair<double, double>> out;
    const int first = frame.geometry.startMinute();
    const int last = frame.geometry.endMinute();
    for (const DaySegment &segment : DaySegments::split(start, end)) {
        const int day = int(context.dates.indexOf(segment.date));
        // In by-day mode a day is one unit wide, so a segment fills its whole day whatever its
        // hours. Otherwise units are minutes cut to the hours shown: with 480 to 1200 shown, a
        // segment from 420 to 540 becomes 480 to 540.
        const int from = frame.byDay ? 0 : qMax(first, segment.startMinute);
        const int to = frame.byDay ? 1 : qMin(last, segment.endMinute);
        // The day is -1 when the segment's date is not among those shown. An end at or before the
        // start means the cut left nothing, as for a segment that ends before the first hour
        // shown.
        if (day < 0 || to <= from)
            continue;
        // Subtracting the first minute puts the opening hour on the day's left edge. With first at
        // 480, minute 540 lies 60 units into its day.
        const double base = day * frame.unitsPerDay() - (frame.byDay ? 0 : first);
        out.append({frame.xForUnit(base + from), frame.xForUnit(base + to)});
    }
    return out;
}

void paintBody(QPainter &painter, const TimelineFrame &frame, const CalendarContext &context,
               const CalendarStyle &style)
{
    const QRectF body = frame.bodyRect();
    const int today = int(context.dates.indexOf(context.today()));
    // A lone day needs no column to stand out.
    if (today >= 0 && frame.dayCount > 1) {
        painter.fillRect(QRectF(frame.dayLeft(today), body.top(), frame.dayWidth(), body.height()),
                         style.todayColumn());
    }
    // Regions are bounded by times of day, which a by-day frame has no room to show, so they are
    // left out there.
    if (!frame.byDay) {
        const auto &regionFn = context.regionPainter ? context.regionPainter
                                                     : DefaultCalendarPainters::paintTimeRegion;
        for (const PlacedTimeRegion &placed : context.placedRegions) {
            for (const auto &[left, right] : spans(frame, context, placed.start, placed.end))
                regionFn(painter, QRectF(left, body.top(), right - left, body.height()),
                         context.regions[placed.region], style.colors);
        }
    }
    painter.setPen(QPen(style.cellBorder, 1));
    const int slotsPerDay = frame.byDay ? 1 : frame.geometry.slotCount();
    for (int day = 0; day < frame.dayCount; ++day) {
        // The next day's left edge is this day's right edge, so days wholly outside the body cost
        // no line drawing.
        if (frame.dayLeft(day) > body.right() || frame.dayLeft(day + 1) < body.left())
            continue;
        for (int slot = 0; slot < slotsPerDay; ++slot) {
            // Half a pixel back from a whole number is the centre of a pixel column, so a
            // one-pixel line stays sharp. A boundary at 100.4 is drawn at 99.5, in the last column
            // before it.
            const double x = std::floor(frame.dayLeft(day) + slot * frame.slotWidth()) - 0.5;
            painter.drawLine(QPointF(x, body.top()), QPointF(x, body.bottom()));
        }
    }
    const QDateTime &selected = context.selectedDate;
    const int day = selected.isValid() ? int(context.dates.indexOf(selected.date())) : -1;
    if (day >= 0) {
        const int minute = selected.time().msecsSinceStartOfDay() / 60000;
        // Whole division picks the slot holding the minute: with a start of 480 and 30-minute
        // slots, minute 545 gives 65 / 30 = 2, the third slot.
        const int slot = frame.byDay ? 0 : (minute - frame.geometry.startMinute()) / frame.geometry.intervalMinutes();
        if (slot >= 0 && slot < slotsPerDay) {
            const QRectF cell(frame.dayLeft(day) + slot * frame.slotWidth(), body.top(),
                              frame.slotWidth(), body.height());
            // Saving keeps the antialiasing and the thicker pen from reaching the bars drawn after
            // the body.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(style.colors.primary, 1.5));
            // The 1.5 pen reaches 0.75 beyond its path. These insets leave half a pixel free at
            // the left and top, and a whole one at the right, where the next slot's grid line
            // runs.
            painter.drawRoundedRect(cell.adjusted(1.25, 1.25, -1.75, -1.75), 6, 6);
            painter.restore();
        }
    }
}

// The header has two rows of equal height. By day they hold the weekday over the date; otherwise
// the day's title stands over one time label per slot. The x positions come from the same frame as
// the body, so the two scroll together.
void timelinePainterPaintHeader(QPainter &painter, const TimelineFrame &frame, const CalendarContext &context,
                 const CalendarStyle &style)
{
    if (frame.headerHeight <= 0)
        return;
    const double row = frame.headerHeight / 2;
    painter.fillRect(QRectF(0, 0, frame.size.width(), frame.headerHeight), style.colors.surface);
    const QFont dayFont = style.font(11, QFont::Medium, 0.2);
    const QFont dateFont = style.font(14, QFont::DemiBold);
    const QDate today = context.today();
    for (int day = 0; day < frame.dayCount; ++day) {
        const double left = frame.dayLeft(day);
        const double width = frame.dayWidth();
        if (left > frame.size.width() || left + width < 0)
            continue;
        // The index is unchecked, so the frame's day count must not exceed the context's dates.
        const QDate date = context.dates[day];
        const QDateTime at = date.startOfDay();
        const bool isToday = date == today;
        const QString weekday = CalendarTexts::format(at, context.timeSlot.dayFormat, context.locale);
        const QString number = CalendarTexts::format(at, context.timeSlot.dateFormat, context.locale);
        painter.setPen(isToday ? style.today : style.colors.textMute);
        if (frame.byDay) {
            painter.setFont(dayFont);
            painter.drawText(QRectF(left, 4, width, row - 4), Qt::AlignCenter, weekday);
            painter.setFont(dateFont);
            painter.setPen(isToday ? style.today : style.colors.textPrimary);
            painter.drawText(QRectF(left, row, width, row - 4), Qt::AlignCenter, number);
            continue;
        }
        // The day's name stays in sight while its hours scroll past.
        const double textLeft = qBound(left, 0.0, left + width - 90) + 8;
        painter.setFont(dateFont);
        painter.setPen(isToday ? style.today : style.colors.textPrimary);
        // The title takes 90 pixels and is held at the view's left edge until its day runs out.
        // For a day 400 wide at left -300 the text starts at 8; at left -350 the upper bound is
        // -40, so it starts at -32 and slides out with the day.
        painter.drawText(QRectF(textLeft, 4, 90, row - 4), Qt::AlignLeft | Qt::AlignVCenter,
                         number + QLatin1Char(' ') + weekday);
        painter.setFont(style.font(11));
        painter.setPen(style.colors.textMute);
        for (int slot = 0; slot < frame.geometry.slotCount(); ++slot) {
            const int minute = frame.geometry.startMinute() + slot * frame.geometry.intervalMinutes();
            const double x = left + slot * frame.slotWidth();
            painter.drawText(QRectF(x + 4, row, frame.slotWidth() - 6, row - 4),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             CalendarTexts::format(at.addSecs(minute * 60), context.timeSlot.timeFormat,
                                                   context.locale));
        }
    }
    painter.setPen(QPen(style.cellBorder, 1));
    // Starting at day 1 draws separators between days only, without one before the first.
    for (int day = 1; day < frame.dayCount; ++day) {
        const double x = std::floor(frame.dayLeft(day)) - 0.5;
        painter.drawLine(QPointF(x, 0), QPointF(x, frame.headerHeight));
    }
    painter.drawLine(QPointF(0, frame.headerHeight - 0.5),
                     QPointF(frame.size.width(), frame.headerHeight - 0.5));
}

// A ghost that crosses midnight or runs over several days gets one piece per visible day, all in
// the same lane.
void timelinePainterPaintGhost(QPainter &painter, const TimelineFrame &frame, const CalendarContext &context,
                const CalendarStyle &style, const DragGhost &ghost, int lane)
{
    for (const auto &[left, right] : spans(frame, context, ghost.start, ghost.end())) {
        // Only the vertical placement of this rectangle is used; the next two calls replace its x
        // range. The left edge has to be set before the width, because setLeft keeps the right
        // edge and so changes the width.
        QRectF rect = frame.laneRect(0, 0, lane);
        rect.setLeft(left);
        rect.setWidth(qMax(TimelineFrame::kMinimumBarWidth, right - left));
        DragGhostPainter::paintCell(painter, rect, ghost.appointment, context, style);
    }
}
} // namespace

void paint(QPainter &painter, const TimelineFrame &frame, const CalendarContext &context,
           const CalendarStyle &style, const QList<TimelineBar> &bars, const DragGhost *ghost,
           int ghostLane)
{
    painter.fillRect(QRectF(QPointF(0, 0), frame.size), style.colors.surface);
    const QRectF body = frame.bodyRect();
    painter.save();
    // Intersecting keeps any clip the caller has already set on the painter.
    painter.setClipRect(body, Qt::IntersectClip);
    paintBody(painter, frame, context, style);
    for (const TimelineBar &bar : bars) {
        const QRectF rect = frame.barRect(bar);
        // Bars scrolled out of sight are dropped here, before the costlier lesson painting.
        if (!rect.intersects(body))
            continue;
        DragGhostPainter::paintLesson(painter, rect, context.appointments[bar.appointment],
                                      context, style, ghost);
    }
    if (ghost)
        timelinePainterPaintGhost(painter, frame, context, style, *ghost, ghostLane);
    // The clip must be lifted before the header is painted, or the header would be cut to the
    // body.
    painter.restore();
    timelinePainterPaintHeader(painter, frame, context, style);
    if (ghost) {
        // The indicator belongs over the header's hours, drawn after them.
        const auto pieces = spans(frame, context, ghost->start, ghost->end());
        // The ghost may lie wholly outside the days or hours shown, which leaves no piece to point
        // at. Three quarters of the header's height is the middle of its lower row: 36 in a header
        // of 48.
        if (!pieces.isEmpty() && frame.headerHeight > 0)
            DragGhostPainter::paintIndicator(painter,
                                             QPointF(pieces.first().first, frame.headerHeight * 0.75),
                                             DragGhostPainter::indicatorText(*ghost, context),
                                             QRectF(QPointF(0, 0), frame.size), style);
    }
}

} // namespace TimelinePainter
