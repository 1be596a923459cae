/*
 * Supplies calendar labels from the global text set, with isSupported as the gate for both. The
 * gate tests the language alone; simplified or traditional wording depends on the set stored
 * behind L().
 */
#include "core/l10n/sf_localizations_app_delegate.h"

#include "core/l10n/app_localizations.h"

bool SfLocalizationsAppDelegate::isSupported(const QLocale &controlLocale)
{
    return controlLocale.language() == QLocale::Chinese;
}

std::optional<QString> SfLocalizationsAppDelegate::noSelectedDateLabel(const QLocale &controlLocale)
{
    if (!isSupported(controlLocale))
        return std::nullopt;
    return L()->sfNoSelectedDate();
}

std::optional<QString> SfLocalizationsAppDelegate::noEventsLabel(const QLocale &controlLocale)
{
    if (!isSupported(controlLocale))
        return std::nullopt;
    return L()->sfNoEvents();
}
