/*
 * The simplified-Chinese text set, also the base for a Chinese variant.
 */
#pragma once

#include "core/l10n/app_localizations.h"

class AppLocalizationsZh : public AppLocalizations {
public:
    AppLocalizationsZh();

protected:
    AppLocalizationsZh(QString localeName, const LanguageTable &table);
};
