#pragma once

#include "core/l10n/app_text_accessors.h"

#include <QString>
#include <span>
#include <string_view>

struct PluralText {
    TextKey key;
    PluralCategory category;
    std::u16string_view text;
};

// The texts of one language, indexed by TextKey. An empty view in the traditional-Chinese
// table means "same as simplified".
struct LanguageTable {
    std::span<const std::u16string_view> texts;
    std::span<const PluralText> plurals;

    std::u16string_view text(TextKey key) const { return texts[static_cast<size_t>(key)]; }
    // Points at the static table: no copy, no allocation.
    static QString toQString(std::u16string_view text)
    {
        return QString::fromRawData(reinterpret_cast<const QChar *>(text.data()),
                                    static_cast<qsizetype>(text.size()));
    }
    // The form for a category; null when the language has none for it.
    const PluralText *plural(TextKey key, PluralCategory category) const
    {
        for (const PluralText &form : plurals) {
            if (form.key == key && form.category == category)
                return &form;
        }
        return nullptr;
    }
};

// Built from the catalogues at build time.
class LanguageTables {
public:
    static const LanguageTable &zh();
    static const LanguageTable &zhHant();
    static const LanguageTable &en();
    static const LanguageTable &ja();
    static const LanguageTable &ko();
};
