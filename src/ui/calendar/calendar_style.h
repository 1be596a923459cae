#pragma once

#include "ui/theme/app_theme_colors.h"

#include <QColor>
#include <QFont>

struct CalendarContext;
class QWidget;

// The colours and fonts one paint of the calendar uses, from the theme and the overrides.
struct CalendarStyle {
    AppThemeColors colors;
    bool dark = false;
    QColor cellBorder;
    QColor today;
    QColor onToday;
    QFont baseFont;

    QFont font(int pixelSize, int weight = QFont::Normal, double letterSpacing = 0) const;
    // The today column: the theme's soft primary laid over the surface, as one opaque colour
    // when the surface is opaque (a large translucent fill is blended on worker threads).
    QColor todayColumn() const;

    static CalendarStyle resolve(const QWidget *widget, const CalendarContext &context);
};
