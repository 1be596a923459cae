#pragma once

#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTest>

// The application in the dark or light look until the end of the scope, then light again.
[[nodiscard]] inline auto lookForScope(bool dark)
{
    auto &app = *qobject_cast<QApplication *>(QCoreApplication::instance());
    AppTheme::apply(app, dark);
    return qScopeGuard([&app] { AppTheme::apply(app, false); });
}

// A data function's rows for a test run in each look: a "dark" column, light then dark.
inline void addLightAndDarkRows()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}
