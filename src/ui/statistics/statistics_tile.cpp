/*
 * Lays out and paints one figure tile by hand: a title row, a value with its unit, and an optional
 * footer. The height follows from the fonts and from whether there is a footer, while the width is
 * left to the layout. Text therefore adapts to the width when painting: the title and footer are
 * elided, and the value and unit shrink together. The heights in sizeHint mirror the steps in
 * paintEvent and have to change with them.
 */
#include "ui/statistics/statistics_tile.h"

#include "ui/theme/app_typography.h"
#include "ui/widgets/line_glyph.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int statisticsTilePadding = 12;
constexpr int statisticsTileRadius = 14;

QColor statisticsTileFaded(QColor color, qreal alpha)
{
    // Multiplies into the existing alpha, so a colour at 0.8 faded by 0.5 ends at 0.4.
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}
} // namespace

StatisticsTile::StatisticsTile(const QString &name, QWidget *parent)
    : TapArea(parent)
{
    setObjectName(name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatisticsTile::setColors(const StatisticsTileColors &colors)
{
    m_colors = colors;
    update();
}

void StatisticsTile::setTexts(const QString &title, const QString &value, const QString &unit, const QString &footer)
{
    m_title = title;
    m_value = value;
    m_unit = unit;
    m_footer = footer;
    // Reads as one phrase: title Hours, value 12 and unit h give "Hours 12h", with a footer
    // following after another space.
    setAccessibleName(title + u' ' + value + unit + (footer.isEmpty() ? QString() : u' ' + footer));
    // A footer that appears or goes changes the height, so the layout has to ask again. Colours
    // and the chevron do not affect the size and only repaint.
    updateGeometry();
    update();
}

void StatisticsTile::setChevron(bool chevron)
{
    m_chevron = chevron;
    update();
}

QSize StatisticsTile::sizeHint() const
{
    const QFontMetricsF title(AppTypography::font(TextRole::caption));
    const QFontMetricsF value(AppTypography::font(TextRole::figureHeavy));
    // With a caption height of 16 and a figure height of 28 this is 24 + 16 + 6 + 28 = 74; a
    // footer of 14 adds 18 and makes 92.
    qreal height = 2 * statisticsTilePadding + title.height() + 6 + value.height();
    if (!m_footer.isEmpty())
        height += 4 + QFontMetricsF(AppTypography::font(TextRole::small)).height();
    return QSize(140, qCeil(height));
}

QSize StatisticsTile::minimumSizeHint() const
{
    return QSize(96, sizeHint().height());
}

void StatisticsTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(m_colors.border.isValid() ? QPen(m_colors.border, 1) : Qt::NoPen);
    p.setBrush(m_colors.background);
    p.drawRoundedRect(shape, statisticsTileRadius, statisticsTileRadius);

    const QRectF inner = QRectF(rect()).adjusted(statisticsTilePadding, statisticsTilePadding,
                                                 -statisticsTilePadding, -statisticsTilePadding);
    const QFont titleFont = AppTypography::font(TextRole::caption);
    const QFontMetricsF titleMetrics(titleFont);
    const qreal chevronSide = m_chevron ? 14 : 0;
    // The chevron takes 14 pixels and a gap of 4: a tile 140 wide has 116 inside, which leaves 98
    // for the title.
    QRectF titleRect(inner.left(), inner.top(), inner.width() - chevronSide - (m_chevron ? 4 : 0), titleMetrics.height());
    p.setFont(titleFont);
    p.setPen(m_colors.title);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(m_title, Qt::ElideRight, titleRect.width()));
    if (m_chevron) {
        const QRectF chevron(inner.right() - chevronSide, titleRect.center().y() - chevronSide / 2, chevronSide, chevronSide);
        LineGlyph::paint(p, LineGlyph::Shape::chevronRight, chevron, statisticsTileFaded(m_colors.title, 0.85));
    }

    // The value and its unit on one baseline, shrunk together when too wide.
    QFont valueFont = AppTypography::font(TextRole::figureHeavy);
    QFont unitFont = AppTypography::font(TextRole::small);
    const qreal valueTop = titleRect.bottom() + 6;
    const qreal natural = QFontMetricsF(valueFont).horizontalAdvance(m_value) + 2
        + QFontMetricsF(unitFont).horizontalAdvance(m_unit);
    // The natural width counts the 2-pixel gap. With 100 available and 125 needed the scale is
    // 0.8, and a 30-pixel value is drawn at 24. Text that fits is not enlarged.
    const qreal scale = natural > inner.width() && natural > 0 ? inner.width() / natural : 1.0;
    if (scale < 1.0) {
        // This relies on fonts sized in pixels, since pixelSize() returns -1 for a font set in
        // points. The lower limits of 8 and 7 take over when the scale would go below them.
        valueFont.setPixelSize(qMax(8, int(valueFont.pixelSize() * scale)));
        unitFont.setPixelSize(qMax(7, int(unitFont.pixelSize() * scale)));
    }
    const QFontMetricsF valueMetrics(valueFont);
    // Taken from the unshrunk font, so a shrunk value keeps the same baseline as its neighbours in
    // a row.
    const qreal baseline = valueTop + QFontMetricsF(AppTypography::font(TextRole::figureHeavy)).ascent();
    p.setFont(valueFont);
    p.setPen(m_colors.value);
    p.drawText(QPointF(inner.left(), baseline), m_value);
    p.setFont(unitFont);
    p.setPen(m_colors.unit);
    p.drawText(QPointF(inner.left() + valueMetrics.horizontalAdvance(m_value) + 2, baseline), m_unit);

    if (!m_footer.isEmpty()) {
        const QFont footerFont = AppTypography::font(TextRole::small);
        const QFontMetricsF footerMetrics(footerFont);
        // Hung from the bottom edge rather than from the value, so any extra height opens up
        // between the two.
        const QRectF footer(inner.left(), inner.bottom() - footerMetrics.height(), inner.width(), footerMetrics.height());
        p.setFont(footerFont);
        p.setPen(statisticsTileFaded(m_colors.title, 0.78));
        p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter,
                   footerMetrics.elidedText(m_footer, Qt::ElideRight, footer.width()));
    }
    paintInteraction(p, shape, statisticsTileRadius, m_colors.title);
}
