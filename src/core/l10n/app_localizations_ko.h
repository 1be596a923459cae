/*
 * The Korean text set, with lookups inherited unchanged from AppLocalizations.
 */
#pragma once

#include "core/l10n/app_localizations.h"

class AppLocalizationsKo : public AppLocalizations {
public:
    AppLocalizationsKo();
};
