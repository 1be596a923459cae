#pragma once

#include "core/calendar/calendar_tap_details.h"
#include "ui/calendar/calendar_style.h"
#include "ui/calendar/drag_ghost.h"

#include <QAccessible>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>
#include <optional>

class QScrollBar;
class QTimer;
struct CalendarContext;

// One family of views (time slots, month, ...) drawn from the calendar's shared context.
// Views along a time axis let the tutor drag a lesson to another time: they answer the
// hooks below and draw ghost().
class CalendarPane : public QWidget {
    Q_OBJECT
public:
    CalendarPane(const CalendarContext &context, QWidget *parent);

    // The dates, appointments, regions or settings changed: lay out again.
    virtual void contextChanged() = 0;
    // Only the appointments changed (the dates, regions and settings as they were).
    virtual void appointmentsChanged() { contextChanged(); }
    // Draws the whole pane at size, unscrolled, without touching the widget.
    virtual void paintOffscreen(QPainter &painter, const QSize &size) const = 0;
    // Only the selected date changed.
    virtual void selectionChanged() { update(); }

    // Columns at the left that stay in place while a page slides in (a time ruler).
    virtual int fixedLeft() const { return 0; }

    // Height that shows everything at width, for a long image of the view.
    virtual int fullHeight(int width) const;

    // A pane that shows loading in place of the spinner over the whole view.
    virtual bool showsOwnLoading() const { return false; }
    virtual void setLoading(bool) {}
    virtual bool isLoading() const { return false; }

    // What a screen reader finds drawn on the pane, in pane coordinates.
    struct AccessibleItem {
        QRect rect;
        QString name;
        QAccessible::Role role = QAccessible::StaticText;
    };
    virtual QList<AccessibleItem> accessibleItems() const { return {}; }

    // A lesson the keyboard stops on: where it is drawn now (perhaps scrolled out of view)
    // and what a click on it reports.
    struct KeyStop {
        QRect rect;
        CalendarTapDetails details;
    };
    // The pane's lessons in time order.
    virtual QList<KeyStop> keyStops() const { return {}; }
    // The lesson the keyboard is on, while the keyboard drives the focus here; -1 otherwise.
    int keyStopShown() const;
    // What the pane shows changed: it is painted again, whatever was painted ahead. Hides
    // QWidget::update, so that every change the panes and the calendar make goes through here.
    void update();
    // Only part of what the pane shows changed: that part is painted again, the rest is copied
    // from the last paint.
    void updatePart(const QRegion &part);
    // All that the pane shows changed, with many lessons: painted a strip a turn (stripEdges()),
    // then shown at once, so no one turn of the window paints every lesson. A paint asked for
    // meanwhile paints what is still stale in it.
    void updateInStrips();
    // Strips are being painted: what shows is what was shown before the change.
    bool isPaintingStrips() const { return m_paintingStrips; }
    // Whether a paint the pane did not ask for copies its kept picture.
    bool keepsPicture() const { return m_frameWhole && !m_paintingStrips && frameSized(); }
    // Paints a strip of the pane now, for a page sliding in: the paint that uncovers the pane after
    // the slide copies that strip instead of painting it again, unless the pane changed since.
    void paintAhead(const QRect &strip);
    // x of the edges of the strips a page sliding in is painted in, from fixedLeft() to the width,
    // so that no strip costs much: equal strips unless a view knows its columns.
    virtual QList<int> stripEdges() const;
    // Draws a strip of the pane as it was last painted, with its scroll bars, at painter's origin:
    // what is on screen, for a page sliding away, or what was painted ahead. A pane not painted
    // at its size yet is painted first.
    void drawPicture(QPainter &painter, const QRect &strip);

    // The lesson being dragged, while a drag runs.
    const std::optional<DragGhost> &ghost() const { return m_ghost; }
    // Where the pointer dragging it is.
    QPoint dragPointer() const { return m_pointer; }

Q_SIGNALS:
    void tapped(const CalendarTapDetails &details);
    // Move one period forward (1) or backward (-1).
    void pageRequested(int direction);
    void dragStarted(const Appointment &appointment);
    // Scrolled to the end of the loaded days: the calendar appends the next ones.
    void moreRequested();
    // Scrolling changed which of the loaded days are on screen.
    void visibleDatesChanged(const QList<QDate> &dates);
    // Released with the ghost at newStart (the lesson's own start when it did not move).
    void dropped(const Appointment &appointment, const QDateTime &newStart);

protected:
    // A press and release without a drag between them.
    virtual void tapAt(const QPoint &position) = 0;

    // The lesson drawn under position; none where nothing can be dragged.
    virtual std::optional<Appointment> appointmentAt(const QPoint &) const { return {}; }
    // The time under position along the time axis, to the minute.
    virtual QDateTime timeAt(const QPoint &) const { return {}; }
    // -1 or 1 where holding a dragged lesson pages back or forward; 0 elsewhere.
    virtual int edgeDirection(const QPoint &position) const;
    // Pixels to scroll on one tick of a drag held near a scrolling edge; 0 when none.
    virtual int autoScrollDelta(const QPoint &) const { return 0; }
    virtual void scrollBy(int) {}

    CalendarStyle style() const;
    // Paints the pane; the painter is clipped to what needs it. Painting goes through a frame
    // the pane keeps, so that what it shows can be copied without painting it again.
    virtual void paintPane(QPainter &painter) = 0;
    void paintEvent(QPaintEvent *event) final;
    // Up, Down, Page Up, Page Down, Home and End move bar; false for any other key.
    static bool scrollByKey(QScrollBar *bar, int key);
    // The scrolling keys, then Left and Right page back and forward.
    void listKeyPress(QScrollBar *bar, QKeyEvent *event);
    // Turns wheel steps along one axis into whole pages; returns the pages to move.
    int wheelPages(int angleDelta);
    // Where lessons show, and the bar that scrolls them into it; none when nothing scrolls.
    virtual QRect keyStopArea() const { return rect(); }
    virtual QScrollBar *keyStopScrollBar() const { return nullptr; }
    // Enter or Space on a lesson opens it as a click does; false when no lesson is focused.
    bool openKeyStop(int key);
    // Tab and Shift+Tab walk through the lessons before they leave the pane.
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    const CalendarContext &m_context;

private:
    // The keyboard's ring, around the focused lesson or the whole pane, over the views' paint.
    void paintKeyFocus(QPainter &painter) const;
    void moveGhost();
    void followPointer();
    void holdAtEdge();
    void endDrag();
    void moveToKeyStop(int index);
    void paintFrame(const QRegion &region);
    void paintStrip(quint64 change, int index);
    bool frameSized() const;
    // The first frame's memory, some megabytes, is taken and filled on a worker thread: fresh
    // memory faulted in on the window's thread cost the pane's first paint 15-20 ms.
    void makeFirstFrame();
    QCoro::Task<void> takeFirstFrame(QCoro::Task<QImage> making);
    // The frame is a view of m_frameMemory, which only grows.
    void takeFrameMemory(QImage memory);
    void makeFrame(const QSize &pixels, qreal ratio, const QColor &surface);
    QImage frameView(const QSize &pixels);

    QPoint m_pressPosition;
    bool m_pressed = false;
    int m_wheelRemainder = 0;

    std::optional<Appointment> m_pressedAppointment;
    qint64 m_grabSeconds = 0;
    std::optional<DragGhost> m_ghost;
    QPoint m_pointer;
    int m_holdDirection = 0;
    QTimer *m_holdTimer;
    QTimer *m_scrollTimer;
    int m_keyStop = -1;
    bool m_keyFocusVisible = false;
    QImage m_frame;
    QImage m_frameMemory;
    bool m_frameComing = false;
    // Whether every part of the frame was painted since it was made.
    bool m_frameWhole = false;
    // What of the frame no longer shows what the pane shows: a paint for anything else (an
    // overlay moving over the pane) copies the frame instead of painting the lessons again.
    bool m_allStale = true;
    QRegion m_stale;
    // Raised by every change, so that strips still to paint for an older one are not.
    quint64 m_changes = 0;
    bool m_paintingStrips = false;
    // Today's highlight as the frame was painted.
    QDate m_frameToday;
};
