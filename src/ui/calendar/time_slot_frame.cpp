#include "ui/calendar/time_slot_frame.h"

#include "core/calendar/calendar_texts.h"
#include "ui/calendar/calendar_context.h"

#include <QFontMetricsF>

#include <cmath>

TimeSlotFrame TimeSlotFrame::make(const CalendarContext &context, const QSizeF &size,
                                  double scrollY, double rulerWidth)
{
    TimeSlotFrame frame;
    frame.rulerWidth = rulerWidth;
    frame.size = size;
    frame.headerHeight = context.viewHeaderHeight;
    frame.dayCount = int(context.dates.size());
    frame.geometry = TimeSlotGeometry(context.timeSlot, frame.bodyViewportHeight());
    frame.scrollY = scrollY;
    return frame;
}

double TimeSlotFrame::dayLeft(int day) const
{
    if (dayCount <= 0)
        return rulerWidth;
    // Whole pixels keep the grid lines sharp.
    return rulerWidth + std::floor(day * (size.width() - rulerWidth) / dayCount);
}

int TimeSlotFrame::dayAt(double x) const
{
    if (x < rulerWidth || dayCount <= 0 || x >= size.width())
        return -1;
    for (int day = 0; day < dayCount; ++day) {
        if (x < dayLeft(day + 1))
            return day;
    }
    return dayCount - 1;
}

QRectF TimeSlotFrame::pieceRect(const PlacedAppointment &piece) const
{
    // A gutter on the right of each day keeps the empty cell tappable beside busy columns.
    const double gutter = qMin(6.0, dayWidth(piece.dayIndex) * 0.1);
    // A lone lesson in a wide day (the day view) keeps a readable width, as a week's
    // columns give it; the rest of the day stays free to tap.
    const double width = qMin((dayWidth(piece.dayIndex) - gutter) / qMax(1, piece.columnCount),
                              kMaximumPieceWidth);
    const double left = dayLeft(piece.dayIndex) + piece.column * width;
    const double top = yForMinute(piece.startMinute);
    const double height = qMax(yForMinute(piece.endMinute) - top, kMinimumPieceHeight);
    return {left, top, width, height};
}

int TimeSlotFrame::minimumPieceMinutes() const
{
    return int(std::ceil(kMinimumPieceHeight / geometry.pixelsPerMinute()));
}

double TimeSlotFrame::rulerWidthFor(const CalendarContext &context, const QFont &labelFont)
{
    const TimeSlotGeometry geometry(context.timeSlot, 0);
    const QFontMetricsF metrics(labelFont);
    const QDateTime midnight = context.dates.value(0, context.today()).startOfDay();
    double widest = 0;
    for (int slot = 0; slot < geometry.slotCount(); ++slot) {
        const int minute = geometry.startMinute() + slot * geometry.intervalMinutes();
        widest = qMax(widest, metrics.horizontalAdvance(CalendarTexts::format(
                                  midnight.addSecs(minute * 60), context.timeSlot.timeFormat,
                                  context.locale)));
    }
    return qMax(kMinimumRulerWidth, std::ceil(widest) + 16);
}
