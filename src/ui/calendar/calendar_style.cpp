/*
 * Collects the theme's colours, the calendar's colour overrides and the widget's font into one
 * value for painting, and derives fonts and the today column's shade from it.
 */
#include "ui/calendar/calendar_style.h"

#include "ui/calendar/calendar_context.h"
#include "ui/theme/app_theme.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

QFont CalendarStyle::font(int pixelSize, int weight, double letterSpacing) const
{
    QFont result = baseFont;
    result.setPixelSize(pixelSize);
    result.setWeight(QFont::Weight(weight));
    // Zero leaves the base font's own spacing as it is.
    if (letterSpacing != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return result;
}

QColor CalendarStyle::todayColumn() const
{
    QColor tint = colors.primarySoft;
    tint.setAlphaF(dark ? 0.35 : 0.45);
    // A translucent surface has no final colour to blend with here, so the tint itself is
    // returned.
    if (colors.surface.alpha() != 255)
        return tint;
    static QRgb blendedSurface = 0;
    static QRgb blendedTint = 0;
    static QColor blended;
    // One result is kept and shared by all styles; a change of surface or tint, such as a theme
    // switch, blends again.
    if (!blended.isValid() || blendedSurface != colors.surface.rgba() || blendedTint != tint.rgba()) {
        // Blended by the same raster code as before, so the column keeps its exact colour.
        QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
        pixel.fill(colors.surface);
        QPainter painter(&pixel);
        painter.fillRect(QRect(0, 0, 1, 1), tint);
        painter.end();
        blendedSurface = colors.surface.rgba();
        blendedTint = tint.rgba();
        blended = pixel.pixelColor(0, 0);
    }
    return blended;
}

CalendarStyle CalendarStyle::resolve(const QWidget *widget, const CalendarContext &context)
{
    CalendarStyle style;
    const AppThemeColors &colors = AppThemeColors::of(widget);
    style.colors = colors;
    // The dark theme is recognised by address, so colors must stay a reference: a copy would never
    // match.
    style.dark = &colors == &AppThemeColors::dark();
    style.cellBorder = context.cellBorderColor.isValid() ? context.cellBorderColor : colors.border;
    style.today = context.todayHighlightColor.isValid() ? context.todayHighlightColor : colors.primary;
    style.onToday = AppTheme::onPrimary(style.dark);
    style.baseFont = widget ? widget->font() : QFont();
    return style;
}
