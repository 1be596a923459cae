/*
 * Fills a fixed-size bar with a colour that a repeating timer, started on construction, switches
 * between blue and transparent.
 */
#include "ui/widgets/custom_cursor_widget.h"

#include "ui/theme/app_theme.h"

#include <QPainter>

CustomCursorWidget::CustomCursorWidget(QWidget *parent)
    : QWidget(parent)
    , m_color(AppTheme::standardBlue())
{
    setObjectName(QStringLiteral("codeCursor"));
    setFixedSize(barSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    createTimer();
}

void CustomCursorWidget::createTimer()
{
    m_timer.setInterval(blinkMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The flag flips first and the colour is derived from it, so the two agree at each
        // repaint.
        m_hidden = !m_hidden;
        m_color = m_hidden ? QColor(Qt::transparent) : AppTheme::standardBlue();
        update();
    });
    m_timer.start();
}

void CustomCursorWidget::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_color);
}
#include "moc_custom_cursor_widget.cpp"
