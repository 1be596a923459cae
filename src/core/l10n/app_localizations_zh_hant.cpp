/*
 * Looks up traditional-Chinese texts key by key, going to the simplified table for an empty entry.
 */
#include "core/l10n/app_localizations_zh_hant.h"

#include "core/l10n/language_tables.h"

AppLocalizationsZhHant::AppLocalizationsZhHant()
    : AppLocalizationsZh(QStringLiteral("zh_Hant"), LanguageTables::zhHant())
{
}

QString AppLocalizationsZhHant::textOf(TextKey key) const
{
    // pluralTextOf ends in this override when no plural form matches.
    const std::u16string_view own = LanguageTables::zhHant().text(key);
    return LanguageTable::toQString(own.empty() ? LanguageTables::zh().text(key) : own);
}
