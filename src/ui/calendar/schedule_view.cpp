/*
 * Shows lessons as one scrolling list and asks for more when its end comes into view.
 * contextChanged builds the rows, relayout sizes the bar and places the list, and onScrolled, run
 * after each layout and value change, reports the visible dates, repaints and has checkEnd look
 * for the end. setLoading runs the spinner over the footer and repeats that check when it stops.
 * Rows hold indices into the context's appointments, so contextChanged must follow a change of
 * that list before painting or tapping.
 */
#include "ui/calendar/schedule_view.h"

#include "ui/calendar/calendar_context.h"
#include "ui/calendar/load_more_spinner.h"
#include "ui/calendar/schedule_painter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

ScheduleView::ScheduleView(const CalendarContext &context, QWidget *parent)
    : CalendarPane(context, parent), m_scrollBar(new QScrollBar(Qt::Vertical, this)),
      m_spinner(new LoadMoreSpinner(this, LoadMoreSpinner::Shape::Strip))
{
    m_scrollBar->setObjectName(QStringLiteral("calendarScheduleScrollBar"));
    m_scrollBar->hide();
    m_spinner->setObjectName(QStringLiteral("calendarScheduleSpinner"));
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] {
        // Changes made by code or while hidden do not count as the user's; once the flag is set,
        // relayout leaves the position alone.
        if (!m_scrollingByCode && isVisible())
            m_userScrolled = true;
        onScrolled();
    });
}

// Leaves out the bar's width while it shows. Row heights do not depend on width, so the tops equal
// those of the full-width frame in relayout.
ScheduleFrame ScheduleView::frame() const
{
    const int bar = m_scrollBar->isVisible() ? m_scrollBar->width() : 0;
    return ScheduleFrame::make(m_rows, QSizeF(width() - bar, height()));
}

void ScheduleView::contextChanged()
{
    m_rows = ScheduleRows::build(m_context.dates, m_context.appointments);
    // A new display date moves the list again; more lessons for the same date keep the user's
    // position.
    if (m_anchoredDate != m_context.displayDate) {
        m_anchoredDate = m_context.displayDate;
        m_userScrolled = false;
    }
    relayout();
}

void ScheduleView::relayout()
{
    const ScheduleFrame full = ScheduleFrame::make(m_rows, QSizeF(size()));
    const int overflow = int(std::ceil(full.scrollRange()));
    m_scrollBar->setVisible(overflow > 0);
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    m_scrollBar->setPageStep(height());
    m_scrollBar->setSingleStep(int(ScheduleFrame::kRowHeight));
    // A smaller range can clamp the value and emit valueChanged, which without the flag would pass
    // for the user scrolling.
    m_scrollingByCode = true;
    m_scrollBar->setRange(0, qMax(0, overflow));
    m_scrollingByCode = false;
    if (!m_userScrolled)
        scrollToDisplayDate();
    // Called directly as well, since new rows or a new size can change what is visible while the
    // value stays the same and no signal comes.
    onScrolled();
}

// Looks for the first day or month header on or after the display date. With day rows for the 3rd
// and 10th and a display date of the 5th, the 10th goes to the top; without the 3rd, the list
// opens at 0.
void ScheduleView::scrollToDisplayDate()
{
    const ScheduleFrame frame = this->frame();
    int target = -1;
    bool daysBefore = false;
    for (int i = 0; i < m_rows.size() && target < 0; ++i) {
        const ScheduleRow &row = m_rows[i];
        if (row.kind == ScheduleRow::Kind::Day && row.date < m_context.displayDate)
            daysBefore = true;
        else if (row.date >= m_context.displayDate && row.kind != ScheduleRow::Kind::EmptyMonth)
            target = i;
    }
    // Nothing earlier in the month: show its picture rather than cut it off.
    const double y = target < 0 ? frame.contentHeight() : daysBefore ? frame.tops[target] : 0;
    m_scrollingByCode = true;
    // With no target, y is the whole content height, which setValue clamps to the end of the
    // range.
    m_scrollBar->setValue(int(y));
    m_scrollingByCode = false;
}

void ScheduleView::onScrolled()
{
    const ScheduleFrame frame = this->frame();
    const double top = m_scrollBar->value();
    if (m_spinner->isSpinning())
        m_spinner->setGeometry(frame.footerRect().translated(0, -top).toRect());

    QList<QDate> dates;
    const int first = frame.rowAt(top);
    // Probes one pixel inside the lower edge. In the footer this gives -1, and the context's last
    // date ends the range instead.
    const int last = frame.rowAt(qMin(top + height(), frame.contentHeight()) - 1);
    if (first >= 0) {
        const QDate from = m_rows[first].date;
        const QDate to = last >= 0 ? m_rows[last].date : m_context.dates.value(m_context.dates.size() - 1);
        // Steps by calendar day, so dates between two rows are reported even if they have no row.
        for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1))
            dates.append(d);
    }
    // Reports only a changed range; with the top edge in the footer there are no dates and the
    // last report stands.
    if (!dates.isEmpty() && dates != m_reportedDates) {
        m_reportedDates = dates;
        Q_EMIT visibleDatesChanged(dates);
    }
    update();
    checkEnd();
}

void ScheduleView::checkEnd()
{
    // Queued: a source that answers at once would otherwise grow the list from inside the
    // layout that asked.
    if (m_endCheckQueued || m_spinner->isSpinning() || m_rows.isEmpty())
        return;
    m_endCheckQueued = true;
    // Several requests before the timer fires become one check, and with this as context the timer
    // does nothing once the view is destroyed.
    QTimer::singleShot(0, this, [this] {
        m_endCheckQueued = false;
        // Tested again because loading may have begun or the view been hidden since the check was
        // queued.
        if (m_spinner->isSpinning() || !isVisible())
            return;
        // With the footer at 600 and a height of 400, a scroll value of 200 does not ask yet but
        // 201 does.
        if (frame().footerRect().top() < m_scrollBar->value() + height())
            Q_EMIT moreRequested();
    });
}

void ScheduleView::setLoading(bool loading)
{
    if (loading) {
        // Placed before it starts, because onScrolled moves the strip only while it spins.
        m_spinner->setGeometry(frame().footerRect().translated(0, -m_scrollBar->value()).toRect());
        m_spinner->start();
    } else if (m_spinner->isSpinning()) {
        m_spinner->stop();
        // Has to come after stop, as checkEnd returns early while spinning. If the footer is still
        // in view, more is requested without another scroll.
        checkEnd();
    }
}

bool ScheduleView::isLoading() const
{
    return m_spinner->isSpinning();
}

int ScheduleView::fullHeight(int width) const
{
    // The height given is 0 because contentHeight does not use it; the footer strip is included.
    return int(std::ceil(ScheduleFrame::make(m_rows, QSizeF(width, 0)).contentHeight()));
}

void ScheduleView::paintOffscreen(QPainter &painter, const QSize &size) const
{
    // Built from the context rather than taken from m_rows, so the image does not rely on an
    // earlier contextChanged.
    const QList<ScheduleRow> rows = ScheduleRows::build(m_context.dates, m_context.appointments);
    SchedulePainter::paint(painter, ScheduleFrame::make(rows, QSizeF(size)), rows, m_context,
                           style(), 0);
}

void ScheduleView::paintPane(QPainter &painter)
{
    // The list stops at the scroll bar, whose track is see-through: the pane is opaque, so
    // the strip under it is filled too.
    const ScheduleFrame frame = this->frame();
    if (frame.size.width() < width())
        painter.fillRect(QRectF(frame.size.width(), 0, width() - frame.size.width(), height()),
                         style().colors.surface);
    SchedulePainter::paint(painter, frame, m_rows, m_context, style(), m_scrollBar->value());
}

void ScheduleView::resizeEvent(QResizeEvent *event)
{
    CalendarPane::resizeEvent(event);
    relayout();
}

void ScheduleView::tapAt(const QPoint &position)
{
    const ScheduleFrame frame = this->frame();
    // Only y is shifted into content coordinates, since the list does not scroll sideways.
    const double y = position.y() + m_scrollBar->value();
    const int row = frame.rowAt(y);
    if (row < 0)
        return;
    const ScheduleRow &entry = m_rows[row];
    if (entry.kind == ScheduleRow::Kind::MonthHeader) {
        Q_EMIT tapped({CalendarTapDetails::Target::Header, {}, {}});
        return;
    }
    if (entry.kind != ScheduleRow::Kind::Day)
        return;
    // The day column stands for the whole day; to its right only a hit on a lesson's box reports
    // anything.
    if (position.x() < ScheduleFrame::kDayColumnWidth) {
        Q_EMIT tapped({CalendarTapDetails::Target::ViewHeader, entry.date.startOfDay(), {}});
        return;
    }
    for (int k = 0; k < entry.appointments.size(); ++k) {
        if (frame.appointmentRect(row, k).contains(position.x(), y)) {
            const Appointment &appointment = m_context.appointments[entry.appointments[k]];
            Q_EMIT tapped({CalendarTapDetails::Target::Appointment, appointment.start, {appointment}});
            return;
        }
    }
}

QList<CalendarPane::KeyStop> ScheduleView::keyStops() const
{
    const ScheduleFrame frame = this->frame();
    const int scroll = m_scrollBar->value();
    QList<KeyStop> stops;
    for (int row = 0; row < m_rows.size(); ++row) {
        const ScheduleRow &entry = m_rows[row];
        if (entry.kind != ScheduleRow::Kind::Day)
            continue;
        for (int k = 0; k < entry.appointments.size(); ++k) {
            const Appointment &appointment = m_context.appointments[entry.appointments[k]];
            // In widget coordinates, including lessons scrolled out of sight, whose rectangles lie
            // above or below the pane.
            stops.append({frame.appointmentRect(row, k).translated(0, -scroll).toAlignedRect(),
                          {CalendarTapDetails::Target::Appointment, appointment.start, {appointment}}});
        }
    }
    return stops;
}

void ScheduleView::wheelEvent(QWheelEvent *event)
{
    if (m_scrollBar->isVisible())
        m_scrollBar->event(event);
    // Accepted last, so whatever the bar made of the event, it does not go on to the parent.
    event->accept();
}

void ScheduleView::keyPressEvent(QKeyEvent *event)
{
    // The list's scrolling keys get their turn only when openKeyStop has not taken the key.
    if (!openKeyStop(event->key()))
        listKeyPress(m_scrollBar, event);
}
#include "moc_schedule_view.cpp"
