/*
 * Shows a month of day cells with a scrollable agenda of the selected day's lessons beneath.
 * contextChanged rebuilds the per-day index and relayout then sizes the scroll bar, while
 * painting, hit testing and key stops compute a new MonthFrame from the context and size, so no
 * geometry is cached. The index holds positions in the context's appointments, so contextChanged
 * has to follow a change of that list before a lesson is looked up.
 */
#include "ui/calendar/month_view.h"

#include "ui/calendar/calendar_context.h"
#include "ui/calendar/month_painter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

MonthView::MonthView(const CalendarContext &context, QWidget *parent)
    : CalendarPane(context, parent), m_agendaScroll(new QScrollBar(Qt::Vertical, this))
{
    m_agendaScroll->setObjectName(QStringLiteral("calendarAgendaScrollBar"));
    m_agendaScroll->hide();
    // A repaint is enough here: the offset is read from the bar whenever rows are painted or
    // hit-tested.
    connect(m_agendaScroll, &QScrollBar::valueChanged, this, &CalendarPane::update);
}

// Takes the bar's width off the agenda only while the bar is visible, so the rows end where it
// begins.
MonthFrame MonthView::frame() const
{
    MonthFrame frame = MonthFrame::make(m_context, QSizeF(size()));
    if (m_agendaScroll->isVisible())
        frame.agenda.setWidth(frame.agenda.width() - m_agendaScroll->width());
    return frame;
}

QList<int> MonthView::agendaRows() const
{
    if (!m_context.selectedDate.isValid())
        return {};
    // A day that is not in the index gives an empty list.
    return m_byDay.value(m_context.selectedDate.date());
}

void MonthView::contextChanged()
{
    m_byDay = MonthPainter::appointmentsByDay(m_context);
    relayout();
}

void MonthView::selectionChanged()
{
    // Without this a newly chosen day would open at the previous day's offset.
    m_agendaScroll->setValue(0);
    relayout();
}

void MonthView::relayout()
{
    // Measured without frame(), whose agenda width depends on the bar visibility decided below.
    const MonthFrame full = MonthFrame::make(m_context, QSizeF(size()));
    // Rounded up so the last fraction of a pixel can be reached: 300.4 of content in an agenda of
    // 200 gives 101.
    const int overflow = full.agenda.isEmpty()
                             ? 0
                             : int(std::ceil(full.agendaContentHeight(int(agendaRows().size()))
                                             - full.agenda.height()));
    m_agendaScroll->setVisible(overflow > 0);
    const int barWidth = m_agendaScroll->sizeHint().width();
    m_agendaScroll->setGeometry(width() - barWidth, int(full.agenda.top()), barWidth,
                                int(full.agenda.height()));
    // Rows shorter than the agenda give a negative overflow; the range is then 0 to 0, which also
    // brings the value back to 0.
    m_agendaScroll->setRange(0, qMax(0, overflow));
    m_agendaScroll->setPageStep(int(full.agenda.height()));
    m_agendaScroll->setSingleStep(int(MonthFrame::kAgendaRowHeight / 2));
    update();
}

void MonthView::paintOffscreen(QPainter &painter, const QSize &size) const
{
    // A frame for the image's own size at offset 0, independent of the widget's size and scroll
    // position.
    MonthPainter::paint(painter, MonthFrame::make(m_context, QSizeF(size)), m_context, style(),
                        m_byDay, 0);
}

void MonthView::paintPane(QPainter &painter)
{
    MonthPainter::paint(painter, frame(), m_context, style(), m_byDay, m_agendaScroll->value());
}

void MonthView::resizeEvent(QResizeEvent *event)
{
    CalendarPane::resizeEvent(event);
    relayout();
}

void MonthView::tapAt(const QPoint &position)
{
    const MonthFrame frame = this->frame();
    if (position.y() < MonthFrame::kWeekdayRowHeight) {
        Q_EMIT tapped({CalendarTapDetails::Target::ViewHeader, {}, {}});
        return;
    }
    const int cell = frame.cellAt(position);
    if (cell >= 0 && cell < m_context.dates.size()) {
        const QDate date = m_context.dates[cell];
        QList<Appointment> appointments;
        for (int index : m_byDay.value(date))
            appointments.append(m_context.appointments[index]);
        Q_EMIT tapped({CalendarTapDetails::Target::CalendarCell, date.startOfDay(), appointments});
        return;
    }
    if (!frame.agenda.contains(position))
        return;
    const QList<int> rows = agendaRows();
    for (int row = 0; row < rows.size(); ++row) {
        if (frame.agendaRow(row, m_agendaScroll->value()).contains(position)) {
            const Appointment &appointment = m_context.appointments[rows[row]];
            Q_EMIT tapped({CalendarTapDetails::Target::Appointment, appointment.start, {appointment}});
            return;
        }
    }
}

QList<CalendarPane::KeyStop> MonthView::keyStops() const
{
    const MonthFrame frame = this->frame();
    const QList<int> rows = agendaRows();
    QList<KeyStop> stops;
    for (int row = 0; row < rows.size(); ++row) {
        const Appointment &appointment = m_context.appointments[rows[row]];
        // Rows scrolled out of the agenda are included, so a rectangle can lie outside
        // keyStopArea.
        stops.append({frame.agendaRow(row, m_agendaScroll->value()).toAlignedRect(),
                      {CalendarTapDetails::Target::Appointment, appointment.start, {appointment}}});
    }
    return stops;
}

QRect MonthView::keyStopArea() const
{
    return frame().agenda.toAlignedRect();
}

void MonthView::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // Over the agenda the wheel never turns the month, even when there is nothing to scroll.
    if (frame().agenda.contains(event->position()) || m_agendaScroll->underMouse()) {
        if (m_agendaScroll->isVisible())
            m_agendaScroll->event(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    // The larger axis decides and a tie goes to the vertical one: (-120, 30) gives -120.
    const int along = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
    // A positive count means the previous page, and one event turns at most one page.
    if (const int pages = wheelPages(along))
        Q_EMIT pageRequested(pages > 0 ? -1 : 1);
}

void MonthView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        Q_EMIT pageRequested(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        Q_EMIT pageRequested(1);
        break;
    default:
        if (!openKeyStop(event->key()))
            CalendarPane::keyPressEvent(event);
    }
}
#include "moc_month_view.cpp"
