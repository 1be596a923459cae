#pragma once

#include "core/calendar/time_slot_layout.h"
#include "ui/calendar/calendar_pane.h"
#include "ui/calendar/time_slot_frame.h"

class QScrollBar;

// The day, week and work-week views: days side by side over a scrolling column of time slots.
class TimeSlotView : public CalendarPane {
    Q_OBJECT
public:
    TimeSlotView(const CalendarContext &context, QWidget *parent);

    void contextChanged() override;
    // Paints again only the lessons that look otherwise when every lesson stays where it was.
    void appointmentsChanged() override;
    void paintOffscreen(QPainter &painter, const QSize &size) const override;
    // Every hour at the set slot height, or at a readable one where slots fill the view.
    int fullHeight(int width) const override;
    int fixedLeft() const override { return int(ruler()); }
    // A day a strip: each lesson is painted once.
    QList<int> stripEdges() const override;

    // The frame as the widget shows it now.
    TimeSlotFrame frame() const;
    QScrollBar *scrollBar() const { return m_scrollBar; }
    // The bands, then the lessons, as far as they show between the header and the bottom.
    QList<AccessibleItem> accessibleItems() const override;
    QList<KeyStop> keyStops() const override;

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
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QRect keyStopArea() const override;
    QScrollBar *keyStopScrollBar() const override { return m_scrollBar; }

private:
    QSizeF drawingSize() const;
    double measureRulerWidth() const;
    double ruler() const;
    void relayout();
    QList<PlacedAppointment> place(const TimeSlotFrame &frame) const;
    // Index into m_pieces of the topmost piece under position; -1 for none.
    int pieceAt(const TimeSlotFrame &frame, const QPoint &position) const;

    QScrollBar *m_scrollBar;
    QList<PlacedAppointment> m_pieces;
    // The appointments m_pieces were placed from.
    QList<Appointment> m_placedAppointments;
    int m_placedMinimumMinutes = -1;
    // Measured when first needed (negative until then): a timetable built but never shown,
    // as signed out, loads no font for its ruler.
    mutable double m_rulerWidth = -1;
};
