/*
 * Chooses the app's language and serves its texts. A preferred locale is first narrowed to a
 * supported one by appLocale or localeResolution, then lookupAppLocalizations makes the matching
 * text set. That set reads plain and plural texts from its language table, using ICU to pick the
 * plural category. updateGlobalL stores a set that L() hands to code anywhere in the program.
 */
#include "core/l10n/app_localizations.h"

#include "core/l10n/app_localizations_en.h"
#include "core/l10n/app_localizations_ja.h"
#include "core/l10n/app_localizations_ko.h"
#include "core/l10n/app_localizations_zh.h"
#include "core/l10n/app_localizations_zh_hant.h"
#include "core/l10n/language_tables.h"

#include <stdexcept>
#include <unicode/plurrule.h>

namespace {
PluralCategory icuCategory(const QString &localeName, qint64 count)
{
    // One is settled before ICU is asked, because the rules of Chinese, Japanese and Korean put 1
    // under "other" and would hide a form written for exactly one.
    if (count == 1)
        return PluralCategory::one;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(localeName.toLatin1().constData()), status));
    if (U_FAILURE(status) || !rules)
        return PluralCategory::other;
    const icu::UnicodeString keyword = rules->select(static_cast<int32_t>(count));
    static const std::pair<const char16_t *, PluralCategory> names[] = {
        {u"zero", PluralCategory::zero}, {u"one", PluralCategory::one},
        {u"two", PluralCategory::two},   {u"few", PluralCategory::few},
        {u"many", PluralCategory::many},
    };
    // The keyword "other" is not in the list and ends in the return below, as would an unknown
    // one.
    for (const auto &[name, category] : names) {
        if (keyword == icu::UnicodeString(name))
            return category;
    }
    return PluralCategory::other;
}

// Starts out null, which L() takes as "nothing stored yet".
std::shared_ptr<const AppLocalizations> &globalSet()
{
    static std::shared_ptr<const AppLocalizations> set;
    return set;
}

bool isTraditionalChinese(const QLocale &locale)
{
    const QLocale::Territory region = locale.territory();
    return locale.script() == QLocale::TraditionalChineseScript || region == QLocale::Taiwan
           || region == QLocale::HongKong || region == QLocale::Macao;
}
} // namespace

AppLocalizations::AppLocalizations(QString localeName, const LanguageTable &table)
    : m_localeName(std::move(localeName)), m_table(table)
{
}

QString AppLocalizations::textOf(TextKey key) const
{
    return LanguageTable::toQString(m_table.text(key));
}

// Tries the form for the count's category, then the "other" form, then the key's plain text. In
// English a count of 5 falls under "other", so both lookups ask for the same form before the plain
// text is used.
QString AppLocalizations::pluralTextOf(TextKey key, qint64 count) const
{
    if (const PluralText *form = m_table.plural(key, icuCategory(m_localeName, count)))
        return LanguageTable::toQString(form->text);
    if (const PluralText *form = m_table.plural(key, PluralCategory::other))
        return LanguageTable::toQString(form->text);
    return textOf(key);
}

std::shared_ptr<const AppLocalizations> L()
{
    // The caller gets a shared owner, so a set in use outlives its replacement through
    // updateGlobalL.
    if (auto set = globalSet())
        return set;
    return std::make_shared<AppLocalizationsZh>();
}

void updateGlobalL(std::shared_ptr<const AppLocalizations> localizations)
{
    // Storing null brings back the fallback in L().
    globalSet() = std::move(localizations);
}

QLocale localeResolution(const std::optional<QLocale> &locale)
{
    // Supported, in order: zh_CN, zh_Hant, en, ja, ko. Each language is listed once, so the
    // language alone decides once traditional Chinese is ruled out.
    if (!locale)
        return QLocale(QLocale::English);
    switch (locale->language()) {
    case QLocale::Chinese:
        // For example, zh_HK gives traditional Chinese by its region, while zh_SG gives zh_CN.
        return isTraditionalChinese(*locale)
                   ? QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::AnyTerritory)
                   : QLocale(QLocale::Chinese, QLocale::China);
    case QLocale::Japanese:
        return QLocale(QLocale::Japanese);
    case QLocale::Korean:
        return QLocale(QLocale::Korean);
    default:
        return QLocale(QLocale::English);
    }
}

QLocale appLocale(AppFlavor flavor, const std::optional<QLocale> &preferred)
{
    // The preference is not looked at for this flavour.
    if (flavor == AppFlavor::china)
        return QLocale(QLocale::Chinese, QLocale::China);
    return localeResolution(preferred);
}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::Chinese:
        // Only the script is tested here, not the region, so this relies on the explicit
        // traditional script that localeResolution puts into its result.
        if (locale.script() == QLocale::TraditionalChineseScript)
            return std::make_shared<AppLocalizationsZhHant>();
        return std::make_shared<AppLocalizationsZh>();
    case QLocale::English:
        return std::make_shared<AppLocalizationsEn>();
    case QLocale::Japanese:
        return std::make_shared<AppLocalizationsJa>();
    case QLocale::Korean:
        return std::make_shared<AppLocalizationsKo>();
    default:
        break;
    }
    // Reached for a locale that did not go through localeResolution, such as French, which that
    // function would have turned into English.
    const QString message = QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"")
                            + locale.name() + QStringLiteral("\". This is likely an issue with the localizations generation tool. Please file an issue on GitHub with a reproducible sample app and the gen-l10n configuration that was used.");
    throw std::invalid_argument(message.toStdString());
}
