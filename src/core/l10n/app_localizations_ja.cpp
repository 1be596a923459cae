/*
 * Joins the locale name "ja" to the Japanese text table.
 */
#include "core/l10n/app_localizations_ja.h"

#include "core/l10n/language_tables.h"

AppLocalizationsJa::AppLocalizationsJa() : AppLocalizations(QStringLiteral("ja"), LanguageTables::ja()) {}
