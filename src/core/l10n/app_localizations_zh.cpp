/*
 * Joins "zh" to the simplified-Chinese table, or a subclass's own name to its own table.
 */
#include "core/l10n/app_localizations_zh.h"

#include "core/l10n/language_tables.h"

AppLocalizationsZh::AppLocalizationsZh() : AppLocalizations(QStringLiteral("zh"), LanguageTables::zh()) {}

AppLocalizationsZh::AppLocalizationsZh(QString localeName, const LanguageTable &table)
    : AppLocalizations(std::move(localeName), table)
{
}
