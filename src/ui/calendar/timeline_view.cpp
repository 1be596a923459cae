/*
 * Shows the timeline as a pane with its own scroll bars, and answers taps, drags and wheel turns
 * on it. A changed context or size leads to relayout, which places the bars on an unscrolled
 * frame, stores them in m_bars and sets the scroll ranges. Painting and hit tests then build a
 * fresh frame from the current scroll values and read the stored bars, so m_bars must be laid out
 * again whenever the appointments change. m_scrollingByCode marks scrolling done by the layout, so
 * that other scrolling can end the pull towards the display date.
 */
#include "ui/calendar/timeline_view.h"

#include "ui/calendar/calendar_context.h"
#include "ui/calendar/time_slot_frame.h"
#include "ui/calendar/timeline_painter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
// Width in pixels of the strips at the left and right edges where a drag scrolls or turns the
// page.
constexpr int kTimelineViewEdgeZone = 32;
}

TimelineView::TimelineView(const CalendarContext &context, QWidget *parent)
    : CalendarPane(context, parent), m_horizontal(new QScrollBar(Qt::Horizontal, this)),
      m_vertical(new QScrollBar(Qt::Vertical, this))
{
    m_horizontal->setObjectName(QStringLiteral("calendarTimelineScrollBar"));
    m_vertical->setObjectName(QStringLiteral("calendarLaneScrollBar"));
    m_horizontal->hide();
    m_vertical->hide();
    connect(m_horizontal, &QScrollBar::valueChanged, this, [this] {
        // Any move made without the flag counts as the user's, and later layouts then leave the
        // position alone.
        if (!m_scrollingByCode)
            m_revealDisplayDate = false;
        update();
    });
    connect(m_vertical, &QScrollBar::valueChanged, this, &CalendarPane::update);
}

TimelineFrame TimelineView::frame() const
{
    // A visible scroll bar takes its space from the frame, so the painted area and the hit tests
    // end where the bars begin.
    const int right = m_vertical->isVisible() ? m_vertical->width() : 0;
    const int bottom = m_horizontal->isVisible() ? m_horizontal->height() : 0;
    return frameAt(QSizeF(width() - right, height() - bottom), m_horizontal->value(),
                   m_vertical->value());
}

TimelineFrame TimelineView::frameAt(const QSizeF &size, double scrollX, double scrollY) const
{
    return TimelineFrame::make(m_context, size, scrollX, scrollY, m_minimumSlotWidth);
}

double TimelineView::slotWidthForLabels() const
{
    // The ruler's width fits the longest label with room to spare; so does a slot.
    return TimeSlotFrame::rulerWidthFor(m_context, style().font(11));
}

// Placement depends on the frame as well as the lessons: the hours shown and the minimum bar width
// in units come from it. Bars placed for one size should therefore not be reused for another.
QList<TimelineBar> TimelineView::place(const TimelineFrame &frame) const
{
    if (frame.byDay)
        return TimelineLayout::placeInDays(m_context.dates, m_context.appointments);
    return TimelineLayout::placeInHours(m_context.dates, m_context.appointments,
                                        frame.geometry.startMinute(), frame.geometry.endMinute(),
                                        frame.minimumBarUnits());
}

void TimelineView::contextChanged()
{
    // A new range opens at its first hour with the display date (today when it holds
    // today) in view; new lessons on the same days keep the place.
    if (m_laidOutDates != m_context.dates) {
        m_laidOutDates = m_context.dates;
        // The flag is needed because the value change would otherwise clear the reveal request.
        // The vertical bar needs no such guard, as its handler only repaints.
        m_scrollingByCode = true;
        m_horizontal->setValue(0);
        m_scrollingByCode = false;
        m_vertical->setValue(0);
        // This only records the wish; relayout carries it out once the new scroll range is known.
        m_revealDisplayDate = true;
    }
    // Has to come before relayout, since frameAt builds every frame with this width.
    m_minimumSlotWidth = slotWidthForLabels();
    relayout();
}

void TimelineView::relayout()
{
    // The full widget size and no scroll offset are used here, because whether scroll bars are
    // needed is what the next steps find out.
    const TimelineFrame full = frameAt(QSizeF(size()), 0, 0);
    m_bars = place(full);
    const int lanes = TimelineLayout::laneCount(m_bars);
    const int barSize = m_horizontal->sizeHint().height();
    // Rounding up makes even a fraction of a pixel count as overflow: content of 1400.2 in a width
    // of 1400 gives 1 and shows the bar.
    const int across = int(std::ceil(full.contentWidth() - width()));
    // The horizontal bar is settled first, because its height reduces the room for lanes and so
    // decides whether the vertical one is needed.
    m_horizontal->setVisible(across > 0);
    const int bottom = m_horizontal->isVisible() ? barSize : 0;
    const int down = int(std::ceil(full.lanesHeight(lanes) - (height() - bottom - full.headerHeight)));
    m_vertical->setVisible(down > 0);
    const int right = m_vertical->isVisible() ? m_vertical->sizeHint().width() : 0;
    m_horizontal->setGeometry(0, height() - barSize, width() - right, barSize);
    // Shrinking the range can clamp the value and emit valueChanged; without the flag a resize
    // would pass for scrolling by the user.
    m_scrollingByCode = true;
    m_horizontal->setRange(0, qMax(0, int(std::ceil(full.contentWidth() - (width() - right)))));
    m_scrollingByCode = false;
    m_horizontal->setPageStep(width() - right);
    m_horizontal->setSingleStep(int(full.slotWidth()));
    // The bar starts below the header, as only the lanes move vertically.
    m_vertical->setGeometry(width() - right, int(full.headerHeight), right,
                            height() - int(full.headerHeight) - bottom);
    m_vertical->setRange(0, qMax(0, down));
    m_vertical->setPageStep(height());
    m_vertical->setSingleStep(int(full.laneHeight()));
    // Waits for a real width. The request stays set afterwards, so each later layout reveals the
    // date again until the user scrolls.
    if (m_revealDisplayDate && width() > 0)
        revealDisplayDate(full, width() - right);
    update();
}

void TimelineView::revealDisplayDate(const TimelineFrame &full, int viewWidth)
{
    const int day = int(m_context.dates.indexOf(m_context.displayDate));
    if (day < 0)
        return;
    const double left = full.dayLeft(day);
    // From the range's start when the day shows there; else centred, or from its start
    // when it is wider than the view.
    const double target = left + full.dayWidth() <= viewWidth
                              ? 0
                              : left - qMax(0.0, (viewWidth - full.dayWidth()) / 2);
    m_scrollingByCode = true;
    // With a view of 800, a day 400 wide at 1200 gives 1200 - 200 = 1000; a day 1000 wide gives
    // 1200 itself. The scroll bar clamps the result to its range, which is why the range must be
    // set before this runs.
    m_horizontal->setValue(int(std::floor(target)));
    m_scrollingByCode = false;
}

// Places the bars anew for the given width instead of reading m_bars, because the number of lanes
// may differ from the one on screen.
int TimelineView::fullHeight(int width) const
{
    const TimelineFrame frame = frameAt(QSizeF(width, 0), 0, 0);
    return int(std::ceil(frame.headerHeight + frame.lanesHeight(TimelineLayout::laneCount(place(frame)))));
}

// Uses its own unscrolled frame and its own bars, so the image does not depend on the widget's
// size or scroll position and leaves both as they were.
void TimelineView::paintOffscreen(QPainter &painter, const QSize &size) const
{
    const TimelineFrame frame = frameAt(QSizeF(size), 0, 0);
    TimelinePainter::paint(painter, frame, m_context, style(), place(frame), nullptr, 0);
}

void TimelineView::paintPane(QPainter &painter)
{
    const TimelineFrame frame = this->frame();
    // Over the header laneAt gives -1, and the ghost then stays in the first lane.
    const int lane = ghost() ? qMax(0, laneAt(frame, dragPointer().y())) : 0;
    TimelinePainter::paint(painter, frame, m_context, style(), m_bars,
                           ghost() ? &*ghost() : nullptr, lane);
    // The corner between the two scroll bars.
    if (m_horizontal->isVisible() && m_vertical->isVisible())
        painter.fillRect(QRect(m_vertical->x(), m_horizontal->y(), m_vertical->width(),
                               m_horizontal->height()),
                         palette().window());
}

void TimelineView::resizeEvent(QResizeEvent *event)
{
    CalendarPane::resizeEvent(event);
    relayout();
}

// Each lane is counted with the gap below it. With a header of 48, lanes of 40, gaps of 4 and no
// scroll, y = 100 leaves 48, and 48 / 44 is lane 1. The sign is tested first because the cast
// would round a small negative offset up to lane 0. There is no upper limit, so the result can lie
// past the last lane in use.
int TimelineView::laneAt(const TimelineFrame &frame, double y) const
{
    const double offset = y - frame.headerHeight + frame.scrollY - TimelineFrame::kLaneGap;
    return offset < 0 ? -1 : int(offset / (frame.laneHeight() + TimelineFrame::kLaneGap));
}

int TimelineView::barAt(const TimelineFrame &frame, const QPoint &position) const
{
    // Bars scrolled upwards lie beneath the header and must not be hit through it.
    if (position.y() < frame.headerHeight)
        return -1;
    // Later bars are painted over earlier ones, so the search runs backwards to find the topmost.
    // The result indexes m_bars, not the appointments.
    for (int i = int(m_bars.size()) - 1; i >= 0; --i) {
        if (frame.barRect(m_bars[i]).contains(position))
            return i;
    }
    return -1;
}

void TimelineView::tapAt(const QPoint &position)
{
    const TimelineFrame frame = this->frame();
    const int day = frame.dayAt(position.x());
    // The frame's height leaves out the horizontal scroll bar, so a tap below the content is
    // ignored.
    if (day < 0 || position.y() >= frame.size.height())
        return;
    if (position.y() < frame.headerHeight) {
        Q_EMIT tapped({CalendarTapDetails::Target::ViewHeader, m_context.dates[day].startOfDay(), {}});
        return;
    }
    const QDateTime slot = frame.slotStartAt(m_context.dates, position.x());
    // Lessons are tried before regions, so one lying in a blocked region can still be tapped. The
    // slot reported is the one under the pointer, which need not be the lesson's start.
    if (const int bar = barAt(frame, position); bar >= 0) {
        Q_EMIT tapped({CalendarTapDetails::Target::Appointment, slot,
                       {m_context.appointments[m_bars[bar].appointment]}});
        return;
    }
    if (!frame.byDay) {
        const QDateTime at = frame.timeAt(m_context.dates, position.x());
        for (const PlacedTimeRegion &placed : m_context.placedRegions) {
            // The end is exclusive: a region from 12:00 to 13:00 swallows a tap at 12:00 but not
            // one at 13:00.
            if (m_context.regions[placed.region].enablePointerInteraction && placed.start <= at
                && at < placed.end)
                return;
        }
    }
    Q_EMIT tapped({CalendarTapDetails::Target::CalendarCell, slot, {}});
}

std::optional<Appointment> TimelineView::appointmentAt(const QPoint &position) const
{
    const int bar = barAt(frame(), position);
    if (bar < 0)
        return std::nullopt;
    return m_context.appointments[m_bars[bar].appointment];
}

QDateTime TimelineView::timeAt(const QPoint &position) const
{
    return frame().timeAt(m_context.dates, position.x());
}

// Returns -1 for the previous page, 1 for the next and 0 for neither. When nothing can scroll,
// minimum and maximum are equal and both edges turn the page at once.
int TimelineView::edgeDirection(const QPoint &position) const
{
    // Scroll to the end of the days first; only there does holding turn the page.
    if (position.x() < kTimelineViewEdgeZone && m_horizontal->value() == m_horizontal->minimum())
        return -1;
    if (position.x() >= width() - kTimelineViewEdgeZone && m_horizontal->value() == m_horizontal->maximum())
        return 1;
    return 0;
}

int TimelineView::autoScrollDelta(const QPoint &position) const
{
    // The step grows towards the edge: x = 30 gives 1, raised to 2; x = 20 gives 6; x = 0 or less
    // gives 16. This needs a value above the minimum where edgeDirection needs the minimum itself,
    // so the left edge either scrolls or turns the page.
    if (position.x() < kTimelineViewEdgeZone && m_horizontal->value() > m_horizontal->minimum())
        return -qBound(2, (kTimelineViewEdgeZone - qMax(0, position.x())) / 2, 16);
    const int fromRight = width() - position.x();
    if (fromRight <= kTimelineViewEdgeZone && m_horizontal->value() < m_horizontal->maximum())
        return qBound(2, (kTimelineViewEdgeZone - qMax(0, fromRight)) / 2, 16);
    return 0;
}

void TimelineView::scrollBy(int pixels)
{
    // The flag is left unset, so scrolling during a drag also ends the pull towards the display
    // date.
    m_horizontal->setValue(m_horizontal->value() + pixels);
}

void TimelineView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Lanes scroll with the wheel over them when they overflow; the time runs sideways.
    if (qAbs(delta.y()) > qAbs(delta.x()) && !(event->modifiers() & Qt::ShiftModifier)
        && m_vertical->isVisible() && event->position().y() >= frame().headerHeight) {
        m_vertical->event(event);
    } else if (m_horizontal->isVisible()) {
        // A plain wheel reports only a vertical delta, so that one moves the time when there is no
        // sideways delta. One usual notch of 120 scrolls 60 pixels.
        const int along = delta.x() != 0 ? delta.x() : delta.y();
        m_horizontal->setValue(m_horizontal->value() - along / 2);
    }
    event->accept();
}

void TimelineView::keyPressEvent(QKeyEvent *event)
{
    listKeyPress(m_vertical, event);
}
#include "moc_timeline_view.cpp"
