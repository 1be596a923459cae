/*
 * The English text set, with lookups inherited unchanged from AppLocalizations.
 */
#pragma once

#include "core/l10n/app_localizations.h"

class AppLocalizationsEn : public AppLocalizations {
public:
    AppLocalizationsEn();
};
