#pragma once

// The first letter ICU's "Han-Latin/Names; Latin-ASCII" gives each code point alone, upper-cased,
// or '#' where it gives none; written by tools/pinyin-initials (pinyin_initial_table.cpp).
class PinyinInitialTable {
public:
    static char letterOf(char32_t codePoint);
};
