#pragma once

#include <QLocale>
#include <QString>
#include <memory>
#include <optional>

// The text interface: one accessor per text key.
class AppLocalizations {
public:
    explicit AppLocalizations(QString localeName) : m_localeName(std::move(localeName)) {}
    virtual ~AppLocalizations() = default;

    QString localeName() const { return m_localeName; }

    virtual QString appName() const = 0;
    virtual QString roleStudent() const = 0;

private:
    QString m_localeName;
};

// The global text set for code without a screen; simplified Chinese while none is stored.
std::shared_ptr<const AppLocalizations> L();
void updateGlobalL(std::shared_ptr<const AppLocalizations> localizations);

// The locale to use for a preferred one (none gives English).
QLocale localeResolution(const std::optional<QLocale> &locale);
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale &locale);
