#pragma once

#include "core/l10n/app_localizations_zh.h"

// Traditional Chinese: its own text where it differs, the simplified one where both scripts agree.
class AppLocalizationsZhHant : public AppLocalizationsZh {
public:
    AppLocalizationsZhHant();

protected:
    QString textOf(TextKey key) const override;
};
