#include "core/l10n/app_localizations.h"

namespace {
class AppLocalizationsZh : public AppLocalizations {
public:
    AppLocalizationsZh() : AppLocalizations(QStringLiteral("zh")) {}
    QString appName() const override { return QStringLiteral("晴舟"); }
    QString roleStudent() const override { return QStringLiteral("学员"); }
};

std::shared_ptr<const AppLocalizations> &globalSet()
{
    static std::shared_ptr<const AppLocalizations> set;
    return set;
}
} // namespace

std::shared_ptr<const AppLocalizations> L()
{
    if (auto set = globalSet())
        return set;
    return std::make_shared<AppLocalizationsZh>();
}

void updateGlobalL(std::shared_ptr<const AppLocalizations> localizations)
{
    globalSet() = std::move(localizations);
}

QLocale localeResolution(const std::optional<QLocale> &locale)
{
    if (!locale)
        return QLocale(QLocale::English);
    return QLocale(QLocale::Chinese, QLocale::China);
}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale &)
{
    return std::make_shared<AppLocalizationsZh>();
}
