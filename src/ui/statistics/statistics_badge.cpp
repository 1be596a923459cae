/*
 * Paints one word centred on a rounded fill and sizes the widget to fit it. sizeHint() and
 * paintEvent() share the font role and the padding, so a change to one must be made in the other,
 * or the word no longer fits.
 */
#include "ui/statistics/statistics_badge.h"

#include "ui/theme/app_typography.h"

#include <QPainter>

StatisticsBadge::StatisticsBadge(const QString &text, const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_look(look)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatisticsBadge::sizeHint() const
{
    const QFontMetrics metrics(AppTypography::font(TextRole::badge));
    const QMargins &p = m_look.padding;
    return {metrics.horizontalAdvance(m_text) + p.left() + p.right(), metrics.height() + p.top() + p.bottom()};
}

void StatisticsBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.fill);
    // Capped at half the height: with a radius of 9, a badge 14 high is drawn with 7.
    const qreal radius = qMin<qreal>(m_look.radius, height() / 2.0);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(m_look.ink);
    painter.setFont(AppTypography::font(TextRole::badge));
    painter.drawText(rect().marginsRemoved(m_look.padding), Qt::AlignCenter, m_text);
}

#include "moc_statistics_badge.cpp"
