#pragma once

#include <QString>

// What a first use would otherwise build on the window's thread, built ahead on a thread of its
// own shortly after the first frame: ICU's pinyin transliterator (a fifth of a second, at the
// first student saved) and ICU's date data for the texts' language (about 13 ms, at the first
// date formatted by ICU). A use that comes while it runs waits for what it needs, or builds
// what is not made yet itself.
class FirstUseWarmUp {
public:
    // Once a run; later calls do nothing.
    static void start(const QString &localeName);
    static bool isDone();
};
