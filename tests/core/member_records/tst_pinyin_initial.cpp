// The index letter read from the table holds ICU's transliterator's answer for every start.
#include "test_registry.h"
#include "core/bean/member/pinyin_initial.h"

#include <QTest>
#include <QTextBoundaryFinder>
#include <ctime>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

using namespace Qt::StringLiterals;

namespace {
// The surnames whose reading the app keeps over the transliterator's.
const QString pinyinTestSurnames = u"曾单仇翟朴覃缪解区查盖秘"_s;

// The letter as the app took it from the transliterator before it kept a table: the first
// grapheme of the trimmed name, transliterated, its first character if a letter.
class TransliteratedInitial {
public:
    TransliteratedInitial()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_transliterator.reset(icu::Transliterator::createInstance("Han-Latin/Names; Latin-ASCII",
                                                                   UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            m_transliterator.reset();
    }
    bool isMade() const { return m_transliterator != nullptr; }

    QString of(const QString &name) const
    {
        if (!m_transliterator)
            return u"?"_s;
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty())
            return u"#"_s;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
        const qsizetype end = finder.toNextBoundary();
        const QString first = end > 0 ? trimmed.left(end) : trimmed;
        icu::UnicodeString text(reinterpret_cast<const UChar *>(first.utf16()), int32_t(first.size()));
        m_transliterator->transliterate(text);
        const QChar letter = text.isEmpty() ? QChar() : QChar(char16_t(text.charAt(0))).toUpper();
        return letter >= u'A' && letter <= u'Z' ? QString(letter) : u"#"_s;
    }

private:
    std::unique_ptr<icu::Transliterator> m_transliterator;
};

// Made when first asked for: the first test runs before ICU has read any transliteration rules.
const TransliteratedInitial &transliteratedInitial()
{
    static const TransliteratedInitial made;
    return made;
}

double pinyinTestThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
} // namespace

class TestPinyinInitial : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first student saved in a run asks for the first letter: nothing is built for it (a
    // transliterator took a fifth of a second of the window's thread). Processor time, which a
    // loaded machine does not stretch.
    void theFirstLetterOfARunIsQuick()
    {
        const double before = pinyinTestThreadMilliseconds();
        const QString letters = PinyinInitial::of(u"李雷"_s) + PinyinInitial::of(u"Émile"_s);
        const double took = pinyinTestThreadMilliseconds() - before;
        QCOMPARE(letters, u"LE"_s);
        QVERIFY2(took < 30, qPrintable(u"%1 ms"_s.arg(took)));
    }

    void theTransliteratorIsThere() { QVERIFY(transliteratedInitial().isMade()); }

    // Every code point of the planes that hold letters (the Han blocks and their extensions, the
    // compatibility ideographs, Latin and its letter-like symbols) and of the variation selectors,
    // as a whole name.
    void everyCodePointAsTheTransliterator()
    {
        QStringList otherwise;
        int letters = 0;
        for (const auto &[first, last] : {std::pair{0x0, 0x3FFFF}, std::pair{0xE0000, 0xE01EF}}) {
            for (char32_t c = first; c <= char32_t(last); ++c) {
                if (c >= 0xD800 && c <= 0xDFFF)
                    continue;
                const QString name = QString::fromUcs4(&c, 1);
                const QString letter = PinyinInitial::of(name);
                if (letter != u"#")
                    ++letters;
                if (letter != transliteratedInitial().of(name) && !pinyinTestSurnames.contains(name))
                    otherwise << u"U+%1 %2 (transliterated %3)"_s.arg(quint32(c), 4, 16, QLatin1Char('0'))
                                     .arg(letter, transliteratedInitial().of(name));
            }
        }
        QVERIFY2(otherwise.isEmpty(),
                 qPrintable(u"%1 code points, first: "_s.arg(otherwise.size()) + otherwise.mid(0, 10).join(u"; ")));
        // Not a table that gives nothing where the transliterator gives nothing either.
        QVERIFY2(letters > 45000, qPrintable(QString::number(letters)));
    }

    void namesStartingOtherwise_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("accent, composed") << u"Émile"_s << u"E"_s;
        QTest::newRow("accent, decomposed") << u"E\u0301mile"_s << u"E"_s;
        QTest::newRow("two marks") << u"a\u0308\u0323x"_s << u"A"_s;
        QTest::newRow("fullwidth") << u"Ｚｈａｎｇ"_s << u"Z"_s;
        QTest::newRow("Æ") << u"Æsa"_s << u"A"_s;
        QTest::newRow("Ø") << u"Øystein"_s << u"O"_s;
        QTest::newRow("Œ") << u"Œuvre"_s << u"O"_s;
        QTest::newRow("Ł") << u"Łukasz"_s << u"L"_s;
        QTest::newRow("Đ") << u"Đorđe"_s << u"D"_s;
        QTest::newRow("Þ") << u"Þór"_s << u"T"_s;
        QTest::newRow("ß") << u"ßa"_s << u"S"_s;
        QTest::newRow("ı") << u"ılgın"_s << u"I"_s;
        QTest::newRow("circled, not a letter") << u"Ⓐnna"_s << u"#"_s;
        QTest::newRow("modifier, not a letter") << u"ᴬnna"_s << u"#"_s;
        QTest::newRow("digits") << u"123"_s << u"#"_s;
        QTest::newRow("fullwidth digit") << u"１号"_s << u"#"_s;
        QTest::newRow("emoji") << u"😀小明"_s << u"#"_s;
        QTest::newRow("emoji sequence") << u"👨\u200D👩\u200D👧李"_s << u"#"_s;
        QTest::newRow("flag") << u"🇨🇳王"_s << u"#"_s;
        QTest::newRow("keycap") << u"1\uFE0F\u20E3"_s << u"#"_s;
        QTest::newRow("hiragana") << u"あきら"_s << u"#"_s;
        QTest::newRow("katakana") << u"カタカナ"_s << u"#"_s;
        QTest::newRow("hangul") << u"김민준"_s << u"#"_s;
        QTest::newRow("hangul jamo") << u"\u1100\u1161\u11A8"_s << u"#"_s;
        QTest::newRow("cyrillic") << u"Иван"_s << u"#"_s;
        QTest::newRow("greek") << u"Ωmega"_s << u"#"_s;
        QTest::newRow("lone mark") << u"\u0301a"_s << u"#"_s;
        QTest::newRow("empty") << QString() << u"#"_s;
        QTest::newRow("spaces") << u" \t\n"_s << u"#"_s;
        QTest::newRow("spaces before") << u"  张三"_s << u"Z"_s;
        QTest::newRow("ideographic space before") << u"\u3000李雷"_s << u"L"_s;
        QTest::newRow("supplementary Han") << u"\U00020000"_s << u"H"_s;
        QTest::newRow("supplementary Han, none") << u"𠮷野"_s << u"#"_s;
        QTest::newRow("compatibility supplement") << u"\U0002F800"_s << u"L"_s;
        QTest::newRow("compatibility ideograph") << u"\uF900"_s << u"Q"_s;
        QTest::newRow("ideographic zero") << u"〇"_s << u"L"_s;
        // The one surname the transliterator reads otherwise; a variation selector makes the
        // first grapheme another than the surname alone.
        QTest::newRow("surname with a variation selector") << u"覃\uFE00海洋"_s << u"T"_s;
    }
    void namesStartingOtherwise()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(PinyinInitial::of(name), transliteratedInitial().of(name));
        QCOMPARE(PinyinInitial::of(name), letter);
    }

    // The surnames' own readings come before the table, where it says otherwise.
    void surnamesOverTheTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        const QString letters = u"ZSQZPQMXOZGB"_s;
        for (qsizetype i = 0; i < pinyinTestSurnames.size(); ++i)
            QTest::newRow(qPrintable(pinyinTestSurnames.mid(i, 1)))
                << pinyinTestSurnames.mid(i, 1) + u"某"_s << letters.mid(i, 1);
    }
    void surnamesOverTheTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(PinyinInitial::of(name), letter);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestPinyinInitial)
#include "tst_pinyin_initial.moc"
