#pragma once

#include <QColor>

// The fifteen semantic colours of one brightness. Widgets name these, never raw colours.
struct AppThemeColors {
    QColor bg;
    QColor surface;
    QColor surface2;
    QColor border;
    QColor borderSoft;
    QColor textPrimary;
    QColor textSub;
    QColor textMute;
    QColor primary;
    QColor primaryInk;
    QColor primarySoft;
    QColor danger;
    QColor warn;
    QColor success;
    QColor shadow;

    static const AppThemeColors &light();
    static const AppThemeColors &dark();
    // The set of the theme in force.
    static const AppThemeColors &current();
    // The set for a widget: the one its palette carries, by the window colour's brightness.
    static const AppThemeColors &of(const class QWidget *widget);

    // Each channel, alpha included, linear in t.
    AppThemeColors lerp(const AppThemeColors &other, double t) const;

    bool operator==(const AppThemeColors &) const = default;
};
