#pragma once

#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QScopeGuard>

// The application in the dark or light look until the end of the scope, then light again.
[[nodiscard]] inline auto lookForScope(bool dark)
{
    auto &app = *qobject_cast<QApplication *>(QCoreApplication::instance());
    AppTheme::apply(app, dark);
    return qScopeGuard([&app] { AppTheme::apply(app, false); });
}
