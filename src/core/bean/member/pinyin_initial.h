#pragma once

#include <QString>

// The index letter of a name in the alphabetical student list: the first letter of its
// pinyin, upper-cased, "A" to "Z"; "#" for an empty name or one that starts with no letter.
class PinyinInitial {
public:
    static QString of(const QString &name);
    // Builds ICU's transliterator (a fifth of a second) on the calling thread, so that a first
    // use elsewhere finds it made; a use while it is being built waits for it.
    static void prepare();
    static bool isPrepared();
};
