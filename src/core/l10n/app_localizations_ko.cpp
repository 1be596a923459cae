/*
 * Joins the locale name "ko" to the Korean text table.
 */
#include "core/l10n/app_localizations_ko.h"

#include "core/l10n/language_tables.h"

AppLocalizationsKo::AppLocalizationsKo() : AppLocalizations(QStringLiteral("ko"), LanguageTables::ko()) {}
