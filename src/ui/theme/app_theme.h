#pragma once

#include "ui/theme/app_theme_colors.h"

#include <QPalette>
#include <QString>

class QApplication;

// The application's look in two brightnesses, built from the semantic colours.
class AppTheme {
public:
    static QPalette palette(const AppThemeColors &colors, bool dark);
    static QString styleSheet(const AppThemeColors &colors, bool dark);
    // Text on a primary-coloured surface.
    static QColor onPrimary(bool dark);

    // Installs the light or dark look; the choice comes from the stored preference, never
    // from the system's own mode.
    static void apply(QApplication &app, bool dark);
    static bool isDark();
};
