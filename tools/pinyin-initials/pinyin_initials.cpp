// Writes src/core/bean/member/pinyin_initial_table.cpp: the letter ICU's "Han-Latin/Names;
// Latin-ASCII" gives each code point alone, so that the app needs no transliterator at run time
// (4.6 MiB and a fifth of a second to make). Run ./generate after an ICU upgrade; the core
// tests compare the table with the transliterator of the ICU they link.
#include <unicode/translit.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
// Runs of code points with a letter are joined across gaps up to this long, which are written
// as '#': fewer runs to search, a few more bytes.
constexpr char32_t joinedGap = 32;
constexpr int lettersPerLine = 96;

struct Run {
    char32_t first;
    char32_t last;
    std::size_t offset;
};
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> transliterator(
        icu::Transliterator::createInstance("Han-Latin/Names; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "no transliterator: %s\n", u_errorName(status));
        return 1;
    }
    std::vector<char> letterOf(0x110000, '#');
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        icu::UnicodeString text(static_cast<UChar32>(c));
        transliterator->transliterate(text);
        const char16_t first = text.isEmpty() ? u'#' : char16_t(text.charAt(0));
        if (first >= u'a' && first <= u'z')
            letterOf[c] = char(first - u'a' + 'A');
        else if (first >= u'A' && first <= u'Z')
            letterOf[c] = char(first);
    }

    std::vector<Run> runs;
    std::string letters;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (letterOf[c] == '#')
            continue;
        if (!runs.empty() && c - runs.back().last <= joinedGap) {
            runs.back().last = c;
            continue;
        }
        runs.push_back({c, c, 0});
    }
    for (Run &run : runs) {
        run.offset = letters.size();
        letters.append(letterOf.begin() + run.first, letterOf.begin() + run.last + 1);
    }

    std::FILE *out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Made by tools/pinyin-initials from ICU %s's \"Han-Latin/Names; Latin-ASCII\": do not edit.\n"
                 "#include \"core/bean/member/pinyin_initial_table.h\"\n\n"
                 "#include <algorithm>\n#include <iterator>\n\n"
                 "namespace {\n"
                 "struct PinyinInitialRun {\n"
                 "    char32_t first;\n"
                 "    char32_t last;\n"
                 "    int offset; // of the run's first letter in pinyinInitialLetters\n"
                 "};\n\n"
                 "constexpr PinyinInitialRun pinyinInitialRuns[] = {\n",
                 U_ICU_VERSION);
    for (const Run &run : runs)
        std::fprintf(out, "    {0x%04X, 0x%04X, %zu},\n", unsigned(run.first), unsigned(run.last), run.offset);
    std::fprintf(out, "};\n\n// One letter a code point of the runs, in their order; '#' for none.\n"
                      "constexpr char pinyinInitialLetters[] =\n");
    for (const Run &run : runs) {
        std::fprintf(out, "    // U+%04X\n", unsigned(run.first));
        for (std::size_t at = run.offset; at < run.offset + (run.last - run.first + 1); at += lettersPerLine) {
            const std::size_t end = std::min(run.offset + (run.last - run.first + 1), at + lettersPerLine);
            std::fprintf(out, "    \"%s\"\n", letters.substr(at, end - at).c_str());
        }
    }
    std::fprintf(out, "    ;\n} // namespace\n\n"
                      "char PinyinInitialTable::letterOf(char32_t codePoint)\n"
                      "{\n"
                      "    const auto after = std::upper_bound(std::begin(pinyinInitialRuns), std::end(pinyinInitialRuns),\n"
                      "                                        codePoint, [](char32_t c, const PinyinInitialRun &run) {\n"
                      "                                            return c < run.first;\n"
                      "                                        });\n"
                      "    if (after == std::begin(pinyinInitialRuns))\n"
                      "        return '#';\n"
                      "    const PinyinInitialRun &run = *std::prev(after);\n"
                      "    return codePoint <= run.last ? pinyinInitialLetters[run.offset + int(codePoint - run.first)] : '#';\n"
                      "}\n");
    std::fclose(out);
    std::fprintf(stderr, "%zu runs, %zu letters\n", runs.size(), letters.size());
    return 0;
}
