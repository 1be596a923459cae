/*
 * Keeps a scrolling grid of days on screen and turns pointer, wheel and key input into signals. It
 * caches the placed pieces, a copy of the appointments they came from and the ruler's width.
 * contextChanged() drops the placement and the width and calls relayout(), which sets up the
 * scroll bar and places again if needed; appointmentsChanged() compares old and new pieces to
 * repaint less. The pieces index the context's list, so one of these two must run after that list
 * changes and before the pieces are used again. Frames are built on demand from the current size
 * and scroll value.
 */
#include "ui/calendar/time_slot_view.h"

#include "core/calendar/calendar_texts.h"
#include "ui/calendar/calendar_context.h"
#include "ui/calendar/time_slot_painter.h"

#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

// The scroll bar is a child widget, so Qt deletes it with the view. It stays hidden until
// relayout() finds more hours than fit.
TimeSlotView::TimeSlotView(const CalendarContext &context, QWidget *parent)
    : CalendarPane(context, parent), m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    m_scrollBar->setObjectName(QStringLiteral("calendarTimeScrollBar"));
    m_scrollBar->hide();
    // Scrolling needs no more than a repaint, because frame() reads the bar's value afresh.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &CalendarPane::update);
}

QSizeF TimeSlotView::drawingSize() const
{
    const int bar = m_scrollBar->isVisible() ? m_scrollBar->width() : 0;
    return QSizeF(width() - bar, height());
}

TimeSlotFrame TimeSlotView::frame() const
{
    return TimeSlotFrame::make(m_context, drawingSize(), m_scrollBar->value(), ruler());
}

// The pieces depend on the frame through its hours and its minimum piece length, so a frame of
// another size may need a placement of its own, as in paintOffscreen().
QList<PlacedAppointment> TimeSlotView::place(const TimeSlotFrame &frame) const
{
    return TimeSlotLayout::place(m_context.dates, m_context.appointments,
                                 frame.geometry.startMinute(), frame.geometry.endMinute(),
                                 frame.minimumPieceMinutes());
}

double TimeSlotView::measureRulerWidth() const
{
    return TimeSlotFrame::rulerWidthFor(m_context, style().font(11));
}

double TimeSlotView::ruler() const
{
    // A negative width means not measured; contextChanged() and a font change set it back to that.
    if (m_rulerWidth < 0)
        m_rulerWidth = measureRulerWidth();
    return m_rulerWidth;
}

namespace {
// What the lesson painters draw of an appointment; the payload is the source's own.
bool drawnAlike(const Appointment &a, const Appointment &b)
{
    // A field that the painters start to draw must be compared here as well, or a change to it
    // alone would leave the old picture on screen.
    return a.id == b.id && a.start == b.start && a.end == b.end && a.subject == b.subject && a.color == b.color
           && a.recurrenceRule == b.recurrenceRule && a.recurrenceId == b.recurrenceId
           && a.exceptionDates == b.exceptionDates && a.states == b.states && a.lessonHour == b.lessonHour
           && a.tags == b.tags && a.memberIds == b.memberIds && a.isOccurrence == b.isOccurrence;
}

// More lessons than this are painted a day a turn when they all change (a week read).
constexpr qsizetype kPiecesPaintedAtOnce = 40;

// The appointment index is left out on purpose: a new list may hold the same lessons in another
// order, and drawnAlike() compares the contents.
bool placedAlike(const PlacedAppointment &a, const PlacedAppointment &b)
{
    return a.dayIndex == b.dayIndex && a.startMinute == b.startMinute && a.endMinute == b.endMinute
           && a.column == b.column && a.columnCount == b.columnCount;
}
} // namespace

void TimeSlotView::appointmentsChanged()
{
    // Nothing has been placed yet, so there is nothing to compare with and the full path has to
    // run.
    if (m_placedMinimumMinutes < 0) {
        contextChanged();
        return;
    }
    const TimeSlotFrame current = frame();
    QList<PlacedAppointment> pieces = place(current);
    // The sizes are compared first because this form of std::equal reads as many pieces from the
    // second list as the first one has.
    const bool samePlaces = pieces.size() == m_pieces.size()
                            && std::equal(pieces.cbegin(), pieces.cend(), m_pieces.cbegin(), placedAlike);
    QRegion changed;
    if (samePlaces) {
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // Each index belongs to its own list: the old piece looks into the saved copy, the new
            // one into the context.
            if (!drawnAlike(m_placedAppointments.at(m_pieces.at(i).appointment),
                            m_context.appointments.at(pieces.at(i).appointment)))
                // With the ring the keyboard may draw around it.
                changed += current.pieceRect(pieces.at(i)).toAlignedRect().adjusted(-4, -4, 4, 4);
        }
    }
    // The old pieces and the saved appointments are needed up to here. They are replaced together,
    // since the indices in one only fit the other.
    m_pieces = std::move(pieces);
    m_placedAppointments = m_context.appointments;
    // m_pieces is the new list by now, so the limit counts new lessons: 40 are still painted in
    // one go, 41 go in strips.
    if (samePlaces)
        updatePart(changed);
    else if (m_pieces.size() > kPiecesPaintedAtOnce)
        updateInStrips();
    else
        update();
}

void TimeSlotView::contextChanged()
{
    // A negative minimum differs from the length any real frame gives, so relayout() places again
    // even if the size has not changed.
    m_placedMinimumMinutes = -1;
    m_rulerWidth = -1;
    relayout();
}

void TimeSlotView::relayout()
{
    // Only heights are read from this frame, so it can use the full width before it is known
    // whether the scroll bar takes some of it.
    const TimeSlotFrame full = TimeSlotFrame::make(m_context, QSizeF(size()), 0);
    // Rounding up keeps the last fraction of a pixel in reach: an overflow of 259.5 gives a range
    // of 260.
    const int overflow = int(std::ceil(full.geometry.height() - full.bodyViewportHeight()));
    // The bar's visibility and range must be set before the second frame is made: drawingSize()
    // reads the one, and setRange() may pull the scroll value back.
    m_scrollBar->setVisible(overflow > 0);
    m_scrollBar->setGeometry(width() - m_scrollBar->sizeHint().width(), int(full.headerHeight),
                             m_scrollBar->sizeHint().width(), height() - int(full.headerHeight));
    m_scrollBar->setRange(0, qMax(0, overflow));
    m_scrollBar->setPageStep(int(full.bodyViewportHeight()));
    m_scrollBar->setSingleStep(qMax(1, int(full.geometry.slotHeight() / 2)));

    // Placing needs the slots' height only, not the ruler's width.
    const TimeSlotFrame current =
        TimeSlotFrame::make(m_context, drawingSize(), m_scrollBar->value());
    // Pieces are kept in days and minutes, not pixels, so a resize that leaves the minimum length
    // alone can keep them.
    if (current.minimumPieceMinutes() != m_placedMinimumMinutes) {
        m_pieces = place(current);
        m_placedAppointments = m_context.appointments;
        m_placedMinimumMinutes = current.minimumPieceMinutes();
    }
    update();
}

// Five days give six edges: the left side of each day, rounded down to a whole pixel, and the
// widget's right side. The ruler lies before the first edge and is reported by fixedLeft().
QList<int> TimeSlotView::stripEdges() const
{
    const TimeSlotFrame frame = this->frame();
    QList<int> edges;
    for (int day = 0; day < frame.dayCount; ++day)
        edges.append(int(std::floor(frame.dayLeft(day))));
    edges.append(width());
    return edges;
}

// Starts at the first hour whatever the scroll position, and leaves out a running drag. The
// lessons are placed anew because another height can change the minimum piece length.
void TimeSlotView::paintOffscreen(QPainter &painter, const QSize &size) const
{
    const TimeSlotFrame frame = TimeSlotFrame::make(m_context, QSizeF(size), 0, ruler());
    TimeSlotPainter::paint(painter, frame, m_context, style(), place(frame), nullptr);
}

QList<CalendarPane::AccessibleItem> TimeSlotView::accessibleItems() const
{
    const TimeSlotFrame frame = this->frame();
    const QRectF body = frame.bodyRect();
    QList<AccessibleItem> items;
    // Items are cut to the visible body, and those scrolled out of it are dropped.
    const auto add = [&](const QRectF &rect, const QString &name, QAccessible::Role role) {
        const QRect shown = rect.intersected(body).toAlignedRect();
        if (!shown.isEmpty())
            items.append({shown, name, role});
    };
    for (const TimeSlotPainter::RegionPiece &piece : TimeSlotPainter::regionPieces(frame, m_context)) {
        const TimeRegion &region = m_context.regions[piece.region];
        add(piece.rect, m_context.regionLabel ? m_context.regionLabel(region) : region.text,
            QAccessible::StaticText);
    }
    const QString &format = m_context.timeSlot.timeFormat;
    for (const PlacedAppointment &piece : m_pieces) {
        const Appointment &appointment = m_context.appointments[piece.appointment];
        // These are the lesson's own times, even where the piece shows only the part within one
        // day or the shown hours.
        const QString times = CalendarTexts::format(appointment.start, format, m_context.locale) + u'-'
                              + CalendarTexts::format(appointment.end, format, m_context.locale);
        add(frame.pieceRect(piece), appointment.subject + u' ' + times, QAccessible::Button);
    }
    return items;
}

QList<CalendarPane::KeyStop> TimeSlotView::keyStops() const
{
    // The pieces are placed day by day, each day's in the order of their starts.
    const TimeSlotFrame frame = this->frame();
    QList<KeyStop> stops;
    stops.reserve(m_pieces.size());
    // Pieces scrolled out of view are kept, unlike in accessibleItems(). The time is the piece's
    // start, so a lesson with pieces on two days gets a stop with its own time on each.
    for (const PlacedAppointment &piece : m_pieces) {
        const QDateTime start = m_context.dates[piece.dayIndex].startOfDay().addSecs(qint64(piece.startMinute) * 60);
        stops.append({frame.pieceRect(piece).toAlignedRect(),
                      {CalendarTapDetails::Target::Appointment, start, {m_context.appointments[piece.appointment]}}});
    }
    return stops;
}

QRect TimeSlotView::keyStopArea() const
{
    return frame().bodyRect().toAlignedRect();
}

// The width is ignored because the columns' width has no effect on the height.
int TimeSlotView::fullHeight(int) const
{
    return m_context.viewHeaderHeight
           + int(std::ceil(TimeSlotGeometry(m_context.timeSlot, 0).height()));
}

void TimeSlotView::paintPane(QPainter &painter)
{
    TimeSlotPainter::paint(painter, frame(), m_context, style(), m_pieces,
                           ghost() ? &*ghost() : nullptr);
}

void TimeSlotView::resizeEvent(QResizeEvent *event)
{
    CalendarPane::resizeEvent(event);
    relayout();
}

void TimeSlotView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_rulerWidth = -1;
    CalendarPane::changeEvent(event);
}

// Tries the header, then lessons, then interactive regions, then the empty cell; the first match
// ends the search, so at most one signal goes out.
void TimeSlotView::tapAt(const QPoint &position)
{
    const TimeSlotFrame frame = this->frame();
    const int day = frame.dayAt(position.x());
    if (day < 0)
        return;
    const QDate date = m_context.dates[day];
    // This comes before the slot lookup because scrolled slots run on beneath the header.
    if (position.y() < frame.headerHeight) {
        Q_EMIT tapped({CalendarTapDetails::Target::ViewHeader, date.startOfDay(), {}});
        return;
    }
    const int minute = frame.slotStartAt(position.y());
    if (minute < 0)
        return;
    const QDateTime slot = date.startOfDay().addSecs(qint64(minute) * 60);

    // A tap on a lesson reports the start of the slot under the pointer, not the lesson's start.
    if (const int piece = pieceAt(frame, position); piece >= 0) {
        Q_EMIT tapped({CalendarTapDetails::Target::Appointment, slot,
                       {m_context.appointments[m_pieces[piece].appointment]}});
        return;
    }
    // Regions are tested against the exact minute, as they may begin in the middle of a slot. With
    // a header of 56, a scroll of 100, one pixel a minute and a start of 480, y 206 gives 250 +
    // 480 = 730, or 12:10, where a 30-minute slot would say 12:00.
    const QDateTime at = date.startOfDay().addSecs(
        qint64((position.y() - frame.headerHeight + frame.scrollY) / frame.geometry.pixelsPerMinute()
               + frame.geometry.startMinute())
        * 60);
    for (const PlacedTimeRegion &placed : m_context.placedRegions) {
        // A band that takes pointer input keeps the tap from the cell under it.
        if (m_context.regions[placed.region].enablePointerInteraction && placed.start <= at
            && at < placed.end)
            return;
    }
    Q_EMIT tapped({CalendarTapDetails::Target::CalendarCell, slot, {}});
}

int TimeSlotView::pieceAt(const TimeSlotFrame &frame, const QPoint &position) const
{
    // Pieces scrolled up beneath the header are hidden by it and must not be hit there.
    if (position.y() < frame.headerHeight)
        return -1;
    // Topmost first: pieces are drawn in list order.
    for (int i = int(m_pieces.size()) - 1; i >= 0; --i) {
        if (frame.pieceRect(m_pieces[i]).contains(position))
            return i;
    }
    return -1;
}

std::optional<Appointment> TimeSlotView::appointmentAt(const QPoint &position) const
{
    const int piece = pieceAt(frame(), position);
    if (piece < 0)
        return std::nullopt;
    return m_context.appointments[m_pieces[piece].appointment];
}

// Clamps where tapAt() gives up: a drag that leaves the grid still gets the nearest day and a time
// within the shown hours.
QDateTime TimeSlotView::timeAt(const QPoint &position) const
{
    const TimeSlotFrame frame = this->frame();
    if (frame.dayCount <= 0)
        return {};
    // Beside the days the ghost stays on the nearest one.
    int day = frame.dayAt(position.x());
    if (day < 0)
        day = position.x() < frame.rulerWidth ? 0 : frame.dayCount - 1;
    const TimeSlotGeometry &geometry = frame.geometry;
    const double minute = qBound<double>(
        geometry.startMinute(),
        geometry.startMinute()
            + (position.y() - frame.headerHeight + frame.scrollY) / geometry.pixelsPerMinute(),
        geometry.endMinute());
    return m_context.dates[day].startOfDay().addSecs(qint64(minute * 60));
}

int TimeSlotView::edgeDirection(const QPoint &position) const
{
    // The time ruler is the left edge; the right one is as wide as the default.
    if (position.x() < ruler())
        return -1;
    // The base class's answer for its left edge is turned into 0, because the ruler has already
    // settled that side.
    return CalendarPane::edgeDirection(position) > 0 ? 1 : 0;
}

int TimeSlotView::autoScrollDelta(const QPoint &position) const
{
    constexpr int kZone = 48;
    if (!m_scrollBar->isVisible())
        return 0;
    const int top = position.y() - int(frame().headerHeight);
    const int bottom = height() - position.y();
    // The step grows towards the edge: 20 pixels below the header gives 28 / 4 = 7, 47 gives the
    // least step of 1, and a pointer on or above the header's edge gives the full 12. At the end
    // of the range the step is 0.
    if (top < kZone && m_scrollBar->value() > m_scrollBar->minimum())
        return -qBound(1, (kZone - qMax(0, top)) / 4, 12);
    if (bottom < kZone && m_scrollBar->value() < m_scrollBar->maximum())
        return qBound(1, (kZone - qMax(0, bottom)) / 4, 12);
    return 0;
}

void TimeSlotView::scrollBy(int pixels)
{
    // setValue() keeps the value within the range, so callers may ask for more than is left.
    m_scrollBar->setValue(m_scrollBar->value() + pixels);
}

void TimeSlotView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    if (qAbs(delta.x()) > qAbs(delta.y()) || event->modifiers() & Qt::ShiftModifier) {
        // With Shift held, some platforms report the turn on the horizontal axis and others leave
        // it vertical, so whichever is present is taken.
        const int along = delta.x() != 0 ? delta.x() : delta.y();
        if (const int pages = wheelPages(along))
            Q_EMIT pageRequested(pages > 0 ? -1 : 1);
        event->accept();
        return;
    }
    // The event is accepted even when there is nothing to scroll, so that it does not pass on to a
    // parent widget.
    if (m_scrollBar->isVisible())
        m_scrollBar->event(event);
    event->accept();
}

void TimeSlotView::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Page turning has to be tested first: the keys left over go to the key stops and then to the
    // scroll bar, which would take Page Up and Page Down for scrolling.
    if (control && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown))
        Q_EMIT pageRequested(event->key() == Qt::Key_PageUp ? -1 : 1);
    else if (!openKeyStop(event->key()))
        listKeyPress(m_scrollBar, event);
}
#include "moc_time_slot_view.cpp"
