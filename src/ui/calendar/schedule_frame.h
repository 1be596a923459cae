#pragma once

#include "core/calendar/schedule_rows.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

// Where the rows of the schedule view sit, in content coordinates (before scrolling), with
// the strip for the load-more spinner after the last row.
struct ScheduleFrame {
    static constexpr double kMonthHeaderHeight = 150;
    static constexpr double kEmptyMonthHeight = 56;
    static constexpr double kDayColumnWidth = 72;
    static constexpr double kRowHeight = 50;
    static constexpr double kRowGap = 8;
    static constexpr double kFooterHeight = 50;

    QSizeF size;
    // One per row, then the footer's top.
    QList<double> tops;

    static ScheduleFrame make(const QList<ScheduleRow> &rows, const QSizeF &size);

    double contentHeight() const { return tops.isEmpty() ? 0 : tops.last() + kFooterHeight; }
    double scrollRange() const { return qMax(0.0, contentHeight() - size.height()); }
    QRectF rowRect(int row) const;
    QRectF footerRect() const;
    // The lesson at index within a day row.
    QRectF appointmentRect(int row, int index) const;
    // -1 in the footer or past it.
    int rowAt(double contentY) const;
};
