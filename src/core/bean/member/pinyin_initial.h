#pragma once

#include <QString>

// The index letter of a name in the alphabetical student list: the first letter of its
// pinyin, upper-cased, "A" to "Z"; "#" for an empty name or one that starts with no letter.
class PinyinInitial {
public:
    static QString of(const QString &name);
};
