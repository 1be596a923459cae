/*
 * Stacks the rows of the schedule list downwards from 0 and tells where a row, lesson or footer
 * lies, or which row a height falls in. make sums the row heights into tops once and the other
 * methods only read them, so row numbers must refer to the list the frame was made from.
 */
#include "ui/calendar/schedule_frame.h"

#include <algorithm>

namespace {
double scheduleFrameRowHeight(const ScheduleRow &row)
{
    switch (row.kind) {
    case ScheduleRow::Kind::MonthHeader:
        return ScheduleFrame::kMonthHeaderHeight;
    case ScheduleRow::Kind::EmptyMonth:
        return ScheduleFrame::kEmptyMonthHeight;
    case ScheduleRow::Kind::Day:
        break;
    }
    // One gap above the first lesson and one below each: a single lesson takes 8 + 58 = 66.
    return ScheduleFrame::kRowGap
           + row.appointments.size() * (ScheduleFrame::kRowHeight + ScheduleFrame::kRowGap);
}
} // namespace

ScheduleFrame ScheduleFrame::make(const QList<ScheduleRow> &rows, const QSizeF &size)
{
    ScheduleFrame frame;
    frame.size = size;
    frame.tops.reserve(rows.size() + 1);
    double top = 0;
    for (const ScheduleRow &row : rows) {
        frame.tops.append(top);
        top += scheduleFrameRowHeight(row);
    }
    // The extra entry gives the last row its bottom and the footer its top; without rows it is the
    // only one, 0.
    frame.tops.append(top);
    return frame;
}

QRectF ScheduleFrame::rowRect(int row) const
{
    return {0, tops[row], size.width(), tops[row + 1] - tops[row]};
}

QRectF ScheduleFrame::footerRect() const
{
    return {0, tops.last(), size.width(), kFooterHeight};
}

QRectF ScheduleFrame::appointmentRect(int row, int index) const
{
    const double top = tops[row] + kRowGap + index * (kRowHeight + kRowGap);
    return {kDayColumnWidth, top, qMax(0.0, size.width() - kDayColumnWidth - 12), kRowHeight};
}

int ScheduleFrame::rowAt(double contentY) const
{
    if (tops.size() < 2 || contentY < 0 || contentY >= tops.last())
        return -1;
    // The first top beyond contentY belongs to the next row: with tops 0, 150, 216, a y of 150
    // gives row 1.
    return int(std::upper_bound(tops.cbegin(), tops.cend(), contentY) - tops.cbegin()) - 1;
}
