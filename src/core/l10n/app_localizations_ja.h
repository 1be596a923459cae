/*
 * The Japanese text set, with lookups inherited unchanged from AppLocalizations.
 */
#pragma once

#include "core/l10n/app_localizations.h"

class AppLocalizationsJa : public AppLocalizations {
public:
    AppLocalizationsJa();
};
