/*
 * Draws one rest-time region in layers inside a rounded clip: a faint tint, diagonal stripes, then
 * a pill holding a cup and the label. The band's size picks the small or the large metrics, and
 * the measured label decides whether cup and text sit side by side or stacked. The painter's state
 * is saved before the first change and restored after the last, so the caller gets its clip, pen
 * and font back.
 */
#include "ui/lesson_table/rest_time_band_painter.h"

#include "ui/lesson_table/timetable_glyph.h"
#include "ui/theme/app_typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace RestTimeBandPainter {

namespace {
QColor slate(bool dark, double alpha)
{
    QColor color = QColor::fromRgba(dark ? 0xFFCBD5E1 : 0xFF64748B);
    color.setAlphaF(float(alpha));
    return color;
}
} // namespace

bool isCompact(const QSizeF &size)
{
    // Both limits count as full size: 66 by 72 is not compact, 65 by 200 is.
    return size.width() < fullWidth || size.height() < fullHeight;
}

QString labelText(const TimeRegion &region)
{
    return region.text.isEmpty() ? QStringLiteral("休息") : region.text;
}

void paint(QPainter &painter, const QRectF &rect, const TimeRegion &region, const AppThemeColors &colors)
{
    if (rect.width() < 2 || rect.height() < 2)
        return;
    const bool dark = colors.bg.lightness() < 128;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    band.addRoundedRect(rect, 4, 4);
    // IntersectClip keeps a clip the caller has set; the stripes below run past the band on both
    // sides and rely on this clip to be cut off.
    painter.setClipPath(band, Qt::IntersectClip);
    painter.fillPath(band, slate(dark, dark ? 0.14 : 0.09));

    painter.setPen(QPen(slate(dark, dark ? 0.10 : 0.08), 1));
    const double h = rect.height();
    // Each stripe rises at 45 degrees, its top end h to the right of its foot. Starting at -h
    // fills the upper left corner: with a height of 40 the first foot is 40 left of the band.
    for (double x = -h; x < rect.width(); x += 10)
        painter.drawLine(QPointF(rect.left() + x, rect.bottom()), QPointF(rect.left() + x + h, rect.top()));

    const bool compact = isCompact(rect.size());
    const double iconSize = compact ? 12 : 14;
    QFont font = AppTypography::font(TextRole::small);
    font.setPixelSize(compact ? 10 : 12);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QString text = labelText(region);
    const double padding = compact ? 4 : 8;
    const double gap = 3;
    // At a full-size width of 66 this leaves 66 - 16 - 4 = 46 pixels, and 46 - 14 - 3 = 29 for a
    // label beside the cup.
    const double room = rect.width() - 2 * padding - 4;
    // Side by side when the band is wide enough, else the text wraps under the cup.
    const double oneLine = iconSize + gap + metrics.horizontalAdvance(text);
    const bool sideBySide = oneLine <= room;
    const double textWidth = sideBySide ? metrics.horizontalAdvance(text) : qMax(0.0, room);
    const QRectF textBounds = sideBySide
        ? QRectF(0, 0, textWidth, metrics.height())
        : metrics.boundingRect(QRectF(0, 0, textWidth, metrics.height() * 2), Qt::TextWrapAnywhere, text);
    // Wrapped text counts for at most two lines, so a long label cannot stretch the pill further.
    const double textHeight = qMin(textBounds.height(), metrics.height() * 2);
    const QSizeF content = sideBySide ? QSizeF(oneLine, qMax(iconSize, textHeight))
                                      : QSizeF(qMax(iconSize, textBounds.width()), iconSize + 1 + textHeight);
    QRectF pill(QPointF(0, 0), content + QSizeF(2 * padding, compact ? 4 : 6));
    pill.moveCenter(rect.center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(slate(dark, dark ? 0.2 : 0.13));
    painter.drawRoundedRect(pill, 12, 12);

    const QColor ink = slate(dark, 1.0);
    const QRectF inner = pill.adjusted(padding, 0, -padding, 0);
    if (sideBySide) {
        const QRectF icon(inner.left(), inner.center().y() - iconSize / 2, iconSize, iconSize);
        TimetableGlyph::paint(painter, icon, TimetableGlyph::Shape::coffee, ink, 2);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(icon.right() + gap, inner.top(), textWidth + 1, inner.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text);
    } else {
        const double top = pill.center().y() - content.height() / 2;
        const QRectF icon(pill.center().x() - iconSize / 2, top, iconSize, iconSize);
        TimetableGlyph::paint(painter, icon, TimetableGlyph::Shape::coffee, ink, 2);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(inner.left(), icon.bottom() + 1, inner.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, text);
    }
    painter.restore();
}

} // namespace RestTimeBandPainter
