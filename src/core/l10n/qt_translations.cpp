/*
 * Swaps the application's Qt translator for the one that fits a locale, keeping track of the
 * installed one between calls.
 */
#include "core/l10n/qt_translations.h"

#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

bool installQtTranslations(QCoreApplication &app, const QLocale &locale)
{
    // Becomes null by itself when the application, its parent, deletes the translator.
    static QPointer<QTranslator> installed;
    // The old translator goes before the new one loads, so a failed load leaves none installed.
    if (installed) {
        app.removeTranslator(installed);
        delete installed;
    }
    auto *translator = new QTranslator(&app);
    // The locale's UI languages give zh_TW for traditional Chinese and zh_CN for simplified.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    installed = translator;
    return true;
}
