#pragma once

#include "core/app/flavor.h"
#include "core/l10n/app_text_accessors.h"

#include <QLocale>
#include <QString>
#include <memory>
#include <optional>

struct LanguageTable;

// The text interface: one accessor per text key (see AppTextAccessors), for one language.
class AppLocalizations : public AppTextAccessors {
public:
    ~AppLocalizations() override = default;

    // "zh", "zh_Hant", "en", "ja" or "ko".
    QString localeName() const { return m_localeName; }

protected:
    AppLocalizations(QString localeName, const LanguageTable &table);

    QString textOf(TextKey key) const override;
    QString pluralTextOf(TextKey key, qint64 count) const override;

private:
    QString m_localeName;
    const LanguageTable &m_table;
};

// The global text set for code without a screen. While none is stored, every read gives a
// new simplified-Chinese set.
std::shared_ptr<const AppLocalizations> L();
void updateGlobalL(std::shared_ptr<const AppLocalizations> localizations);

// The supported locale for the user's preferred one (none gives English): traditional
// Chinese by script or region, else the same language, else English.
QLocale localeResolution(const std::optional<QLocale> &locale);
// The china flavour always uses simplified Chinese; the global one resolves the preference.
QLocale appLocale(AppFlavor flavor, const std::optional<QLocale> &preferred);
// The text set for a resolved locale; throws std::invalid_argument for an unsupported one.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale &locale);
