/*
 * Draws a grid of days and time slots from a frame that already holds the geometry. paint() works
 * from back to front: surface, today's column, region bands, grid lines, selection ring and
 * lessons, all clipped to the body, then the ruler and header, and the drag ghost on top. Nothing
 * is kept between calls; positions come from the frame and contents from the context.
 * regionPieces() is public so that the view can report the bands at the same rectangles that are
 * painted.
 */
#include "ui/calendar/time_slot_painter.h"

#include "core/calendar/calendar_texts.h"
#include "core/calendar/day_segments.h"
#include "ui/calendar/calendar_context.h"
#include "ui/calendar/calendar_style.h"
#include "ui/calendar/default_calendar_painters.h"
#include "ui/calendar/drag_ghost.h"
#include "ui/calendar/drag_ghost_painter.h"
#include "ui/calendar/time_slot_frame.h"

#include <QPainter>
#include <optional>

namespace TimeSlotPainter {

namespace {
void paintRegions(QPainter &painter, const TimeSlotFrame &frame, const CalendarContext &context,
                  const CalendarStyle &style)
{
    // Where the two branches differ in type the conditional yields a temporary, which the const
    // reference keeps alive until the function returns.
    const auto &painterFn = context.regionPainter ? context.regionPainter
                                                  : DefaultCalendarPainters::paintTimeRegion;
    for (const RegionPiece &piece : regionPieces(frame, context))
        painterFn(painter, piece.rect, context.regions[piece.region], style.colors);
}

// Slots count from 1 because each line marks a slot's lower edge; the first slot gets no line
// above it.
void timeSlotPainterPaintGrid(QPainter &painter, const TimeSlotFrame &frame, const CalendarStyle &style)
{
    const QRectF body = frame.bodyRect();
    painter.setPen(QPen(style.cellBorder, 1));
    const int slots = frame.geometry.slotCount();
    for (int slot = 1; slot <= slots; ++slot) {
        // Flooring first and then taking off half a pixel centres the one-pixel pen on a pixel
        // row, so the line stays sharp: 120.3 becomes 119.5, which fills row 119.
        const double y = std::floor(frame.yForMinute(frame.geometry.startMinute()
                                                     + slot * frame.geometry.intervalMinutes()))
                         - 0.5;
        if (y > body.top() && y < body.bottom() + 1)
            painter.drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
    }
    // Where the hours end above the bottom of the body, the day lines stop with them.
    const double bottom = qMin(body.bottom(), frame.yForMinute(frame.geometry.endMinute()));
    // The loop runs up to and including dayCount, since five days need six lines: the last one
    // closes the right side of the last day.
    for (int day = 0; day <= frame.dayCount; ++day) {
        const double x = frame.dayLeft(day) - 0.5;
        painter.drawLine(QPointF(x, body.top()), QPointF(x, bottom));
    }
}

// Rings the slot that holds the selected time. An invalid selection and a date outside the shown
// days both end up as day -1 and draw nothing.
void paintSelection(QPainter &painter, const TimeSlotFrame &frame, const CalendarContext &context,
                    const CalendarStyle &style)
{
    const QDateTime &selected = context.selectedDate;
    const int day = selected.isValid() ? int(context.dates.indexOf(selected.date())) : -1;
    if (day < 0)
        return;
    const int interval = frame.geometry.intervalMinutes();
    const int minute = selected.time().msecsSinceStartOfDay() / 60000;
    // Rounds down to a slot counted from the first shown minute, not from midnight. With a start
    // of 480 and slots of 30, 10:50 is minute 650: 170 / 30 gives 5, so the ring starts at 630,
    // which is 10:30.
    const int start = frame.geometry.startMinute()
                      + (minute - frame.geometry.startMinute()) / interval * interval;
    // The raw minute has to be tested as well, because integer division rounds towards zero:
    // minute 470 against a start of 480 would come out as slot 0 and ring the first slot.
    if (minute < frame.geometry.startMinute() || start >= frame.geometry.endMinute())
        return;
    const double top = frame.yForMinute(start);
    const QRectF cell(frame.dayLeft(day), top, frame.dayWidth(day),
                      frame.yForMinute(start + interval) - top);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(style.colors.primary, 1.5));
    painter.setBrush(Qt::NoBrush);
    // The pen reaches 0.75 to each side of the path, so the ring's outer edge stays 0.5 inside the
    // left and top of the cell and 1 inside the right and bottom, where the next grid line takes
    // the cell's last pixel.
    painter.drawRoundedRect(cell.adjusted(1.25, 1.25, -1.75, -1.75), 6, 6);
    painter.restore();
}

// Labels each slot's start along the left edge. It moves with the vertical scroll, so the clip
// keeps half-scrolled labels out of the header.
void paintRuler(QPainter &painter, const TimeSlotFrame &frame, const CalendarContext &context,
                const CalendarStyle &style)
{
    const QRectF ruler(0, frame.headerHeight, frame.rulerWidth, frame.bodyViewportHeight());
    painter.fillRect(ruler, style.colors.surface);
    painter.save();
    painter.setClipRect(ruler, Qt::IntersectClip);
    const QFont font = style.font(11);
    painter.setFont(font);
    painter.setPen(style.colors.textMute);
    const double textHeight = QFontMetricsF(font).height();
    // The formatter wants a full date and time, so the first shown day stands in for all columns;
    // without any days, today does.
    const QDate day = context.dates.value(0, context.today());
    for (int slot = 0; slot < frame.geometry.slotCount(); ++slot) {
        const int minute = frame.geometry.startMinute() + slot * frame.geometry.intervalMinutes();
        // Inside the top of their slot, so the first label never hides under the header.
        const double top = frame.yForMinute(minute) + 3;
        // Labels wholly above or below the ruler are skipped before the costlier formatting.
        if (top > ruler.bottom() || top + textHeight < ruler.top())
            continue;
        const QString label = CalendarTexts::format(day.startOfDay().addSecs(minute * 60),
                                                    context.timeSlot.timeFormat, context.locale);
        painter.drawText(QRectF(0, top, frame.rulerWidth - 8, textHeight),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }
    painter.restore();
}

void timeSlotPainterPaintHeader(QPainter &painter, const TimeSlotFrame &frame, const CalendarContext &context,
                 const CalendarStyle &style)
{
    // A frame without a header height has no header, and its bottom line is left out too.
    if (frame.headerHeight <= 0)
        return;
    painter.fillRect(QRectF(0, 0, frame.size.width(), frame.headerHeight), style.colors.surface);
    const QFont dayFont = style.font(11, QFont::Medium, 0.2);
    const QFont dateFont = style.font(14, QFont::DemiBold);
    // The offsets below are written for a header 56 high and scale with it: at 28 the date box
    // starts at 12 instead of 24. The font sizes do not scale.
    const double scale = frame.headerHeight / 56.0;
    const QDate today = context.today();
    for (int i = 0; i < frame.dayCount; ++i) {
        const QDate date = context.dates[i];
        const bool isToday = date == today;
        const double left = frame.dayLeft(i);
        const double width = frame.dayWidth(i);
        const QDateTime at = date.startOfDay();

        painter.setFont(dayFont);
        painter.setPen(isToday ? style.today : style.colors.textMute);
        painter.drawText(QRectF(left, 6 * scale, width, 16 * scale), Qt::AlignCenter,
                         CalendarTexts::format(at, context.timeSlot.dayFormat, context.locale));

        const QRectF dateBox(left, 24 * scale, width, 26 * scale);
        if (isToday) {
            // In narrow columns the disc shrinks to stay inside its day: a width of 20 gives 18
            // rather than 26.
            const double side = qMin(26 * scale, width - 2);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(style.today);
            painter.drawEllipse(QRectF(dateBox.center().x() - side / 2,
                                       dateBox.center().y() - side / 2, side, side));
            painter.restore();
        }
        painter.setFont(dateFont);
        // The disc is already painted in the today colour, so the date on it needs the contrasting
        // one.
        painter.setPen(isToday ? style.onToday : style.colors.textPrimary);
        painter.drawText(dateBox, Qt::AlignCenter,
                         CalendarTexts::format(at, context.timeSlot.dateFormat, context.locale));
    }
    painter.setPen(QPen(style.cellBorder, 1));
    const double y = frame.headerHeight - 0.5;
    painter.drawLine(QPointF(0, y), QPointF(frame.size.width(), y));
}
// Paints the dragged lesson at its would-be place, one piece for each shown day it touches, and a
// time indicator beside the first piece.
void timeSlotPainterPaintGhost(QPainter &painter, const TimeSlotFrame &frame, const CalendarContext &context,
                const CalendarStyle &style, const DragGhost &ghost)
{
    const int first = frame.geometry.startMinute();
    const int last = frame.geometry.endMinute();
    std::optional<double> top;
    for (const DaySegment &segment : DaySegments::split(ghost.start, ghost.end())) {
        const int day = int(context.dates.indexOf(segment.date));
        const int from = qMax(first, segment.startMinute);
        const int to = qMin(last, segment.endMinute);
        // Unlike in regionPieces(), a segment whose ends are equal passes here, so one without
        // length is still painted unless it lies at or after the last shown minute.
        if (day < 0 || to < from || from >= last)
            continue;
        // Column 0 of 1 gives the ghost the full width of its day, whatever lessons lie there. The
        // leading 0 is no real index: the ghost's own appointment goes to paintCell() separately.
        const QRectF rect = frame.pieceRect({0, day, from, to, 0, 1});
        DragGhostPainter::paintCell(painter, rect, ghost.appointment, context, style);
        if (!top)
            top = rect.top();
    }
    // With no piece in the shown days and hours there is no height to set the indicator at.
    if (!top)
        return;
    // In the ruler, level with the ghost's top, like the time labels it is read against.
    DragGhostPainter::paintIndicator(painter, QPointF(2, *top),
                                     DragGhostPainter::indicatorText(ghost, context),
                                     QRectF(0, frame.headerHeight, frame.size.width(),
                                            frame.bodyViewportHeight()),
                                     style);
}
} // namespace

// Splits each placed region by day and trims the parts to the shown hours, so one region can give
// several pieces. The rectangles are not cut to the visible body: paint() clips them and the view
// intersects them itself.
QList<RegionPiece> regionPieces(const TimeSlotFrame &frame, const CalendarContext &context)
{
    QList<RegionPiece> pieces;
    const int first = frame.geometry.startMinute();
    const int last = frame.geometry.endMinute();
    for (const PlacedTimeRegion &placed : context.placedRegions) {
        for (const DaySegment &segment : DaySegments::split(placed.start, placed.end)) {
            const int day = int(context.dates.indexOf(segment.date));
            const int from = qMax(first, segment.startMinute);
            const int to = qMin(last, segment.endMinute);
            // Trimming can leave nothing. With hours from 480 to 1080, a region from 360 to 540
            // keeps 480 to 540, while one from 360 to 480 shrinks to zero length and is dropped.
            if (day < 0 || to <= from)
                continue;
            const double top = frame.yForMinute(from);
            pieces.append({QRectF(frame.dayLeft(day), top, frame.dayWidth(day), frame.yForMinute(to) - top),
                           placed.region});
        }
    }
    return pieces;
}

// The pieces hold indices into context.appointments, so they must have been placed from the list
// the context holds now. A null ghost means that no drag is shown.
void paint(QPainter &painter, const TimeSlotFrame &frame, const CalendarContext &context,
           const CalendarStyle &style, const QList<PlacedAppointment> &pieces,
           const DragGhost *ghost)
{
    const QRectF body = frame.bodyRect();
    painter.fillRect(QRectF(QPointF(0, 0), frame.size), style.colors.surface);

    painter.save();
    // Intersecting keeps a clip the caller has set, which painting in strips depends on.
    painter.setClipRect(body, Qt::IntersectClip);
    const int todayIndex = int(context.dates.indexOf(context.today()));
    // A lone day needs no column to stand out.
    if (todayIndex >= 0 && frame.dayCount > 1) {
        painter.fillRect(QRectF(frame.dayLeft(todayIndex), body.top(), frame.dayWidth(todayIndex),
                                body.height()),
                         style.todayColumn());
    }
    paintRegions(painter, frame, context, style);
    timeSlotPainterPaintGrid(painter, frame, style);
    paintSelection(painter, frame, context, style);

    // A page painted strip by strip paints each strip's own lessons only.
    const QRectF shown = painter.hasClipping() ? body & painter.clipBoundingRect() : body;
    for (const PlacedAppointment &piece : pieces) {
        const QRectF rect = frame.pieceRect(piece);
        if (!rect.intersects(shown))
            continue;
        DragGhostPainter::paintLesson(painter, rect, context.appointments[piece.appointment],
                                      context, style, ghost);
    }
    painter.restore();

    // The ruler and header lie outside the body, so they can only be painted once its clip is
    // gone.
    paintRuler(painter, frame, context, style);
    timeSlotPainterPaintHeader(painter, frame, context, style);
    // This line takes the last pixel column of the ruler, so it has to follow the ruler's
    // background fill, which would cover it.
    painter.setPen(QPen(style.cellBorder, 1));
    const double x = frame.rulerWidth - 0.5;
    painter.drawLine(QPointF(x, frame.headerHeight), QPointF(x, frame.size.height()));

    if (ghost) {
        painter.save();
        // This clip is wider than the body's because the time indicator stands in the ruler; the
        // header stays uncovered.
        painter.setClipRect(QRectF(0, frame.headerHeight, frame.size.width(),
                                   frame.bodyViewportHeight()),
                            Qt::IntersectClip);
        timeSlotPainterPaintGhost(painter, frame, context, style, *ghost);
        painter.restore();
    }
}

} // namespace TimeSlotPainter
