#pragma once

#include <QCoreApplication>
#include <QLocale>

// Installs Qt's own translations (dialog buttons, context menus...) for the locale, replacing any
// installed before. Returns false when Qt ships none for it (English needs none).
bool installQtTranslations(QCoreApplication &app, const QLocale &locale);
