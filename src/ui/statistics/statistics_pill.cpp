/*
 * Measures and paints a one-line pill made of text runs. sizeHint and paintEvent add up the same
 * padding, run widths and arrow space, so a change to one has to be made in the other or the text
 * no longer fits. The runs are fixed at construction; only the colours change later, which needs a
 * repaint but no new layout.
 */
#include "ui/statistics/statistics_pill.h"

#include "ui/widgets/line_glyph.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int statisticsPillPadding = 10;
constexpr int statisticsPillHeight = 28;
constexpr int statisticsPillArrow = 12;
} // namespace

StatisticsPill::StatisticsPill(const QString &name, QList<Run> runs, bool arrow, QWidget *parent)
    : TapArea(parent)
    , m_runs(std::move(runs))
    , m_arrow(arrow)
{
    setObjectName(name);
    // text() reads m_runs, which the initializer list has already filled.
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatisticsPill::setInk(const QColor &ink, const QColor &background)
{
    m_ink = ink;
    m_background = background;
    update();
}

QString StatisticsPill::text() const
{
    QString joined;
    for (const Run &run : m_runs)
        joined += run.text;
    return joined;
}

QSize StatisticsPill::sizeHint() const
{
    qreal width = 2 * statisticsPillPadding;
    for (const Run &run : m_runs)
        width += QFontMetricsF(AppTypography::font(run.role)).horizontalAdvance(run.text);
    if (m_arrow)
        width += statisticsPillArrow + 2;
    // Rounded up so that the last glyph is not cut: runs of 30.4 and 12.3 with an arrow need 20 +
    // 42.7 + 14 = 76.7, giving 77.
    return QSize(qCeil(width), statisticsPillHeight);
}

void StatisticsPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = shape.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    p.drawRoundedRect(shape, radius, radius);
    // One baseline for every run, centred for the tallest.
    qreal ascent = 0, descent = 0;
    for (const Run &run : m_runs) {
        const QFontMetricsF metrics(AppTypography::font(run.role));
        ascent = qMax(ascent, metrics.ascent());
        descent = qMax(descent, metrics.descent());
    }
    // With a height of 28, an ascent of 12 and a descent of 4, the baseline is (28 - 16) / 2 + 12
    // = 18.
    const qreal baseline = (height() - ascent - descent) / 2 + ascent;
    qreal x = statisticsPillPadding;
    for (const Run &run : m_runs) {
        const QFont font = AppTypography::font(run.role);
        QColor ink = m_ink;
        // Replaces the ink's own alpha rather than scaling it; the arrow below uses the ink
        // unchanged.
        ink.setAlphaF(run.alpha);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QPointF(x, baseline), run.text);
        x += QFontMetricsF(font).horizontalAdvance(run.text);
    }
    if (m_arrow)
        LineGlyph::paint(p, LineGlyph::Shape::chevronRight,
                         QRectF(x + 2, (height() - statisticsPillArrow) / 2.0, statisticsPillArrow, statisticsPillArrow), m_ink);
    paintInteraction(p, shape, radius, m_ink);
}
