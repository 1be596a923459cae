#pragma once

#include "core/calendar/calendar_tap_details.h"
#include "ui/calendar/calendar_style.h"

#include <QPoint>
#include <QWidget>

struct CalendarContext;

// One family of views (time slots, month, ...) drawn from the calendar's shared context.
class CalendarPane : public QWidget {
    Q_OBJECT
public:
    CalendarPane(const CalendarContext &context, QWidget *parent);

    // The dates, appointments, regions or settings changed: lay out again.
    virtual void contextChanged() = 0;
    // Draws the whole pane at size, unscrolled, without touching the widget.
    virtual void paintOffscreen(QPainter &painter, const QSize &size) const = 0;
    // Only the selected date changed.
    virtual void selectionChanged() { update(); }

Q_SIGNALS:
    void tapped(const CalendarTapDetails &details);
    // Move one period forward (1) or backward (-1).
    void pageRequested(int direction);

protected:
    // A press and release without a drag between them.
    virtual void tapAt(const QPoint &position) = 0;

    CalendarStyle style() const;
    // Turns wheel steps along one axis into whole pages; returns the pages to move.
    int wheelPages(int angleDelta);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

    const CalendarContext &m_context;

private:
    QPoint m_pressPosition;
    bool m_pressed = false;
    int m_wheelRemainder = 0;
};
