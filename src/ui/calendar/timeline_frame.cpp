/*
 * Computes the geometry of a horizontal timeline and maps x positions back to days and times.
 * make() fixes the unit width for one size and scroll position, and the other methods only read
 * the result. unitsPerDay() lets most of them treat minute and whole-day axes alike.
 */
#include "ui/calendar/timeline_frame.h"

#include "ui/calendar/calendar_context.h"

#include <cmath>

TimelineFrame TimelineFrame::make(const CalendarContext &context, const QSizeF &size,
                                  double scrollX, double scrollY, double minimumSlotWidth)
{
    TimelineFrame frame;
    frame.size = size;
    frame.headerHeight = context.viewHeaderHeight;
    frame.byDay = context.view == CalendarViewType::TimelineMonth;
    frame.dayCount = int(context.dates.size());
    frame.geometry = TimeSlotGeometry(context.timeSlot, 0);
    frame.scrollX = scrollX;
    frame.scrollY = scrollY;
    // At least one unit, so that an empty list of dates does not divide by zero.
    const int units = qMax(1, int(frame.dayCount * frame.unitsPerDay()));
    if (frame.byDay) {
        frame.unitWidth = qMax(kMinimumMonthDayWidth, size.width() / units);
    } else {
        // Fill the width when the hours fit; otherwise keep slots readable and scroll.
        const int slots = qMax(1, frame.dayCount * frame.geometry.slotCount());
        // A width of 1000 over 10 slots gives 100 each; over 20 slots it gives 50, which is raised
        // to 64, so the content grows to 1280 and scrolls.
        const double slotWidth =
            qMax(qMax(kMinimumSlotWidth, minimumSlotWidth), std::floor(size.width() / slots));
        frame.unitWidth = slotWidth / frame.geometry.intervalMinutes();
    }
    return frame;
}

double TimelineFrame::unitsPerDay() const
{
    return byDay ? 1 : geometry.endMinute() - geometry.startMinute();
}

double TimelineFrame::slotWidth() const
{
    return byDay ? unitWidth : geometry.intervalMinutes() * unitWidth;
}

int TimelineFrame::dayAt(double x) const
{
    const double unit = (x + scrollX) / unitWidth;
    const int day = int(std::floor(unit / unitsPerDay()));
    return day >= 0 && day < dayCount ? day : -1;
}

QDateTime TimelineFrame::timeAt(const QList<QDate> &dates, double x) const
{
    if (dates.isEmpty())
        return {};
    // The upper bound stays just short of the end, so the far right edge still counts as the last
    // day and not the one after it.
    const double unit = qBound(0.0, (x + scrollX) / unitWidth, dayCount * unitsPerDay() - 1e-6);
    const int day = qMin(int(unit / unitsPerDay()), int(dates.size()) - 1);
    if (byDay)
        return dates[day].startOfDay();
    const double minute = geometry.startMinute() + (unit - day * unitsPerDay());
    return dates[day].startOfDay().addSecs(qint64(minute) * 60);
}

QDateTime TimelineFrame::slotStartAt(const QList<QDate> &dates, double x) const
{
    const int day = dayAt(x);
    if (day < 0 || day >= dates.size())
        return {};
    if (byDay)
        return dates[day].startOfDay();
    // Minutes into the day: 95 with slots of 30 gives slot 3, which starts 90 minutes after the
    // first hour.
    const double within = (x + scrollX) / unitWidth - day * unitsPerDay();
    const int slot = int(within / geometry.intervalMinutes());
    const int minute = geometry.startMinute() + slot * geometry.intervalMinutes();
    return dates[day].startOfDay().addSecs(qint64(minute) * 60);
}

QRectF TimelineFrame::laneRect(double from, double to, int lane) const
{
    const double left = xForUnit(from);
    // Very short bars are widened to stay visible, so their right edge can lie past their end
    // time.
    const double width = qMax(kMinimumBarWidth, (to - from) * unitWidth);
    const double top = headerHeight + kLaneGap + lane * (laneHeight() + kLaneGap) - scrollY;
    return {left, top, width, laneHeight()};
}

QRectF TimelineFrame::barRect(const TimelineBar &bar) const
{
    return laneRect(bar.from, bar.to, bar.lane);
}
