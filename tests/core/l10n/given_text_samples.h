#pragma once

#include "core/l10n/app_localizations.h"

#include <functional>
#include <vector>

// Texts the catalogues must carry exactly as given, in all five languages.
struct GivenTextSample {
    const char *name;
    std::function<QString(const AppLocalizations &)> read;
    const char16_t *zh;
    const char16_t *zhHant;
    const char16_t *en;
    const char16_t *ja;
    const char16_t *ko;
};

const std::vector<GivenTextSample> &givenTextSamples();
