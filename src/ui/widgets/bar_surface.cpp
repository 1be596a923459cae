/*
 * Fills the whole widget with the theme's surface colour, then draws the one-pixel border line
 * over one edge.
 */
#include "ui/widgets/bar_surface.h"

#include "ui/theme/app_theme_colors.h"

#include <QPainter>

void BarSurface::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), colors.surface);
    painter.fillRect(QRect(0, m_hairlineAbove ? 0 : height() - 1, width(), 1), colors.border);
}
