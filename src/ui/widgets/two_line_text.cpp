/*
 * Draws two single-line texts as one block, placed by the line heights of their fonts.
 */
#include "ui/widgets/two_line_text.h"
#include "ui/theme/app_theme_colors.h"

#include <QFontMetrics>
#include <QPainter>

void TwoLineText::paint(QPainter &painter, const QRect &area, const QString &title, const QFont &titleFont,
                        const QString &second, const QFont &secondFont, int gap, const AppThemeColors &colors)
{
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics secondMetrics(secondFont);
    const int width = area.width();
    // In an area 60 high, lines of 20 and 16 with a gap of 4 start 10 below its top. A block
    // taller than the area runs over both edges equally.
    const int top = area.top() + (area.height() - (titleMetrics.height() + gap + secondMetrics.height())) / 2;
    painter.setFont(titleFont);
    painter.setPen(colors.textPrimary);
    painter.drawText(QRect(area.left(), top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title, Qt::ElideRight, width));
    // The painter is not restored afterwards, so the caller gets it back with this font and pen.
    painter.setFont(secondFont);
    painter.setPen(colors.textMute);
    painter.drawText(QRect(area.left(), top + titleMetrics.height() + gap, width, secondMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, secondMetrics.elidedText(second, Qt::ElideRight, width));
}
