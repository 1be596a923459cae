#pragma once

#include "core/l10n/app_text_accessors.h"

#include <QString>
#include <cstdint>
#include <span>
#include <string_view>

struct PluralText {
    TextKey key;
    PluralCategory category;
    std::u16string_view text;
};

// The texts of one language, indexed by TextKey: every text end to end in one string, and
// where each key's text ends in it (offsets need no relocation when the program loads). An
// empty text in the traditional-Chinese table means "same as simplified".
struct LanguageTable {
    const char16_t *all;
    std::span<const std::uint32_t> ends;
    std::span<const PluralText> plurals;

    std::u16string_view text(TextKey key) const
    {
        const auto index = static_cast<size_t>(key);
        const std::uint32_t begin = index == 0 ? 0 : ends[index - 1];
        return {all + begin, ends[index] - begin};
    }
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
