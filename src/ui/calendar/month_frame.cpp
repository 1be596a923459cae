/*
 * Works out the month view's geometry from the number of visible dates and the size. Painting and
 * hit testing share the same column edges and row height, so a point maps to the cell drawn under
 * it.
 */
#include "ui/calendar/month_frame.h"

#include "ui/calendar/calendar_context.h"

#include <cmath>

MonthFrame MonthFrame::make(const CalendarContext &context, const QSizeF &size)
{
    MonthFrame frame;
    frame.size = size;
    // Rounds up to whole weeks: 42 dates give 6, 8 give 2, and none still gives 1.
    frame.weeks = qMax(1, int(context.dates.size() + 6) / 7);
    const double body = qMax(0.0, size.height() - kWeekdayRowHeight);
    if (context.month.showAgenda) {
        const double agendaHeight = std::round(size.height() * context.month.agendaHeightFraction);
        // Rows keep their six-week height when collapsed; the agenda takes what is freed.
        frame.rowHeight = std::floor(qMax(0.0, body - agendaHeight) / 6);
        // gridBottom() needs weeks and rowHeight set first. The agenda also takes the pixels lost
        // to rounding the rows down.
        const double top = frame.gridBottom();
        frame.agenda = QRectF(0, top, size.width(), qMax(0.0, size.height() - top));
    } else {
        frame.rowHeight = std::floor(body / frame.weeks);
    }
    return frame;
}

double MonthFrame::columnLeft(int column) const
{
    // Edges are rounded, not widths, so columns meet without gaps: a width of 100 gives edges 0,
    // 14, 28, 42, 57, 71, 85, 100.
    return std::floor(column * size.width() / 7);
}

QRectF MonthFrame::cellRect(int index) const
{
    const int row = index / 7;
    const int column = index % 7;
    return {columnLeft(column), kWeekdayRowHeight + row * rowHeight, columnWidth(column), rowHeight};
}

int MonthFrame::cellAt(const QPointF &point) const
{
    if (point.y() < kWeekdayRowHeight || point.y() >= gridBottom() || point.x() < 0
        || point.x() >= size.width() || rowHeight <= 0)
        return -1;
    const int row = int((point.y() - kWeekdayRowHeight) / rowHeight);
    int column = 0;
    while (column < 6 && point.x() >= columnLeft(column + 1))
        ++column;
    // May lie past the last date when the dates do not fill the last week.
    return row * 7 + column;
}

QRectF MonthFrame::agendaRow(int row, double scrollY) const
{
    const double top = agenda.top() + kAgendaMargin + row * (kAgendaRowHeight + kAgendaMargin) - scrollY;
    return {kAgendaMargin, top, agenda.width() - 2 * kAgendaMargin, kAgendaRowHeight};
}

double MonthFrame::agendaContentHeight(int rows) const
{
    return kAgendaMargin + rows * (kAgendaRowHeight + kAgendaMargin);
}
