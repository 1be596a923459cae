#pragma once

#include <QRectF>
#include <QSizeF>

struct CalendarContext;

// Where the parts of the month view sit for one size: weekday row, weeks, agenda below.
struct MonthFrame {
    static constexpr double kWeekdayRowHeight = 32;
    static constexpr double kAgendaRowHeight = 50;
    static constexpr double kAgendaMargin = 10;

    QSizeF size;
    int weeks = 6;
    double rowHeight = 0;
    QRectF agenda; // empty when the agenda is off

    static MonthFrame make(const CalendarContext &context, const QSizeF &size);

    double columnLeft(int column) const;
    double columnWidth(int column) const { return columnLeft(column + 1) - columnLeft(column); }
    QRectF cellRect(int index) const;
    // Index into the visible dates; -1 outside the weeks.
    int cellAt(const QPointF &point) const;
    double gridBottom() const { return kWeekdayRowHeight + weeks * rowHeight; }
    QRectF agendaRow(int row, double scrollY) const;
    double agendaContentHeight(int rows) const;
};
