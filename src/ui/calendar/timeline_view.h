#pragma once

#include "core/calendar/timeline_layout.h"
#include "ui/calendar/calendar_pane.h"
#include "ui/calendar/timeline_frame.h"

class QScrollBar;

// The timeline views: the day, week, work-week or month running left to right, with the
// lessons in lanes below. Wider than the window, they scroll sideways.
class TimelineView : public CalendarPane {
    Q_OBJECT
public:
    TimelineView(const CalendarContext &context, QWidget *parent);

    void contextChanged() override;
    void paintOffscreen(QPainter &painter, const QSize &size) const override;
    int fullHeight(int width) const override;

    TimelineFrame frame() const;
    QScrollBar *horizontalBar() const { return m_horizontal; }

protected:
    void tapAt(const QPoint &position) override;
    std::optional<Appointment> appointmentAt(const QPoint &position) const override;
    QDateTime timeAt(const QPoint &position) const override;
    int edgeDirection(const QPoint &position) const override;
    int autoScrollDelta(const QPoint &position) const override;
    void scrollBy(int pixels) override;
    void paintPane(QPainter &painter) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<TimelineBar> place(const TimelineFrame &frame) const;
    TimelineFrame frameAt(const QSizeF &size, double scrollX, double scrollY) const;
    double slotWidthForLabels() const;
    void relayout();
    void revealDisplayDate(const TimelineFrame &full, int viewWidth);
    int barAt(const TimelineFrame &frame, const QPoint &position) const;
    int laneAt(const TimelineFrame &frame, double y) const;

    QScrollBar *m_horizontal;
    QScrollBar *m_vertical;
    QList<TimelineBar> m_bars;
    QList<QDate> m_laidOutDates;
    // A new range keeps its display date in view through resizes until the user scrolls.
    bool m_revealDisplayDate = false;
    bool m_scrollingByCode = false;
    double m_minimumSlotWidth = TimelineFrame::kMinimumSlotWidth;
};
