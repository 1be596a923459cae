/*
 * Joins the locale name "en" to the English text table.
 */
#include "core/l10n/app_localizations_en.h"

#include "core/l10n/language_tables.h"

AppLocalizationsEn::AppLocalizationsEn() : AppLocalizations(QStringLiteral("en"), LanguageTables::en()) {}
