#include "ui/calendar/calendar_pane.h"

#include "ui/calendar/calendar_context.h"

#include <QApplication>
#include <QMouseEvent>

CalendarPane::CalendarPane(const CalendarContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CalendarStyle CalendarPane::style() const
{
    return CalendarStyle::resolve(this, m_context);
}

int CalendarPane::wheelPages(int angleDelta)
{
    m_wheelRemainder += angleDelta;
    const int pages = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder -= pages * QWheelEvent::DefaultDeltasPerStep;
    return pages;
}

void CalendarPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressPosition = event->position().toPoint();
}

void CalendarPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    const QPoint position = event->position().toPoint();
    if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        tapAt(position);
}

void CalendarPane::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}
