/*
 * Tells a click on the strip from a vertical drag. The press stores its y, the release measures
 * the distance, and the base class's clicked is passed on as toggled only if the move stayed under
 * dragThreshold.
 */
#include "ui/lesson_table/month_handle.h"

#include "ui/theme/app_theme_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

MonthHandle::MonthHandle(QWidget *parent)
    : TapArea(parent)
{
    setObjectName(QStringLiteral("monthHandle"));
    setCursor(Qt::SizeVerCursor);
    setFixedHeight(sizeHint().height());
    connect(this, &TapArea::clicked, this, [this] {
        if (!m_dragged)
            Q_EMIT toggled();
    });
}

void MonthHandle::mousePressEvent(QMouseEvent *event)
{
    m_pressY = event->position().y();
    m_dragged = false;
    TapArea::mousePressEvent(event);
}

void MonthHandle::mouseReleaseEvent(QMouseEvent *event)
{
    const double moved = event->position().y() - m_pressY;
    // Has to be set before the base handler runs, so that a clicked raised there is already
    // recognised as part of a drag. Pressed at 5 and released at -4, moved is -9: no toggle, but
    // collapseRequested(true).
    m_dragged = std::abs(moved) >= dragThreshold;
    TapArea::mouseReleaseEvent(event);
    if (m_dragged)
        Q_EMIT collapseRequested(moved < 0);
    m_dragged = false;
}

void MonthHandle::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colors.surface);
    painter.fillRect(QRect(0, 0, width(), 1), colors.borderSoft);
    paintInteraction(painter, rect(), 0, colors.textPrimary);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xFFD1D5DB));
    painter.drawRoundedRect(QRectF((width() - 36) / 2.0, (height() - 4) / 2.0, 36, 4), 2, 2);
}
#include "moc_month_handle.cpp"
