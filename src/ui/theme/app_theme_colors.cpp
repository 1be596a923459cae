/*
 * Holds the two fixed palettes, picks one of them for the application or for a single widget, and
 * blends two sets into a third. light() and dark() each build their set on the first call and hand
 * out a reference that stays valid until the program ends. current() and of() only choose between
 * those two, while lerp() returns a new set by value.
 */
#include "ui/theme/app_theme_colors.h"

#include "ui/theme/app_theme.h"

#include <QWidget>
#include <cmath>

namespace {
// The value reads 0xAARRGGBB. fromRgba keeps the top byte as alpha, which the light set's shadow
// (0x12) needs; fromRgb would make it opaque.
QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    // Keep t within 0 and 1, as nothing clamps it and QColor rejects channels outside 0 to 255.
    // From 244 to 17 at 0.5 gives 130.5, rounded to 131.
    auto channel = [t](int from, int to) { return int(std::lround(from + (to - from) * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()), channel(a.alpha(), b.alpha()));
}
} // namespace

const AppThemeColors &AppThemeColors::light()
{
    // The values are matched to the fields by position, from bg to shadow, so a field added or
    // moved in the struct must be added or moved in both sets and in lerp().
    static const AppThemeColors colors{
        argb(0xFFF4F5F7), argb(0xFFFFFFFF), argb(0xFFF4F5F7), argb(0xFFE5E8EC), argb(0xFFEDEFF2),
        argb(0xFF0F172A), argb(0xFF475569), argb(0xFF94A3B8), argb(0xFF2563EB), argb(0xFF1D4ED8),
        argb(0xFFE5EFFE), argb(0xFFDC2626), argb(0xFFC77B22), argb(0xFF16A34A), argb(0x120F172A)};
    return colors;
}

const AppThemeColors &AppThemeColors::dark()
{
    static const AppThemeColors colors{
        argb(0xFF111827), argb(0xFF1F2937), argb(0xFF273449), argb(0xFF374151), argb(0xFF303C50),
        argb(0xFFF8FAFC), argb(0xFFCBD5E1), argb(0xFF94A3B8), argb(0xFF60A5FA), argb(0xFF93C5FD),
        argb(0xFF1E3A5F), argb(0xFFF87171), argb(0xFFFBBF24), argb(0xFF4ADE80), argb(0x66000000)};
    return colors;
}

const AppThemeColors &AppThemeColors::current()
{
    return AppTheme::isDark() ? dark() : light();
}

const AppThemeColors &AppThemeColors::of(const QWidget *widget)
{
    if (!widget)
        return current();
    // lightness() is the HSL lightness from 0 to 255: a window colour of 0x111827 gives (39 + 17)
    // / 2 = 28, so dark.
    return widget->palette().color(QPalette::Window).lightness() < 128 ? dark() : light();
}

AppThemeColors AppThemeColors::lerp(const AppThemeColors &other, double t) const
{
    // Positional as well: a field left out at the end would silently become an invalid QColor.
    return AppThemeColors{lerpColor(bg, other.bg, t),
                          lerpColor(surface, other.surface, t),
                          lerpColor(surface2, other.surface2, t),
                          lerpColor(border, other.border, t),
                          lerpColor(borderSoft, other.borderSoft, t),
                          lerpColor(textPrimary, other.textPrimary, t),
                          lerpColor(textSub, other.textSub, t),
                          lerpColor(textMute, other.textMute, t),
                          lerpColor(primary, other.primary, t),
                          lerpColor(primaryInk, other.primaryInk, t),
                          lerpColor(primarySoft, other.primarySoft, t),
                          lerpColor(danger, other.danger, t),
                          lerpColor(warn, other.warn, t),
                          lerpColor(success, other.success, t),
                          lerpColor(shadow, other.shadow, t)};
}
