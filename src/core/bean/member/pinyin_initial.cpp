#include "core/bean/member/pinyin_initial.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QTextBoundaryFinder>
#include <atomic>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {
Q_LOGGING_CATEGORY(lcPinyin, "kestrova.pinyin")

// Surnames read differently from the common word, which the transliterator still gets wrong
// on some ICU versions.
const QHash<QString, QString> &surnameReadings()
{
    static const QHash<QString, QString> table {
        { QStringLiteral("曾"), QStringLiteral("zeng") },
        { QStringLiteral("单"), QStringLiteral("shan") },
        { QStringLiteral("仇"), QStringLiteral("qiu") },
        { QStringLiteral("翟"), QStringLiteral("zhai") },
        { QStringLiteral("朴"), QStringLiteral("piao") },
        { QStringLiteral("覃"), QStringLiteral("qin") },
        { QStringLiteral("缪"), QStringLiteral("miao") },
        { QStringLiteral("解"), QStringLiteral("xie") },
        { QStringLiteral("区"), QStringLiteral("ou") },
        { QStringLiteral("查"), QStringLiteral("zha") },
        { QStringLiteral("盖"), QStringLiteral("ge") },
        { QStringLiteral("秘"), QStringLiteral("bi") },
    };
    return table;
}

std::atomic_bool pinyinTransliteratorMade{false};

// Made once a process, on whichever thread asks first; shared under a lock, since a
// transliterator is not to be used by two threads at once.
icu::Transliterator *pinyinTransliterator()
{
    static const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            "Han-Latin/Names; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            qCWarning(lcPinyin) << "no Han-Latin transliterator:" << u_errorName(status);
            made.reset();
        }
        pinyinTransliteratorMade = true;
        return made;
    }();
    return transliterator.get();
}

QString transliterate(const QString &text)
{
    static QMutex mutex;
    icu::Transliterator *transliterator = pinyinTransliterator();
    if (!transliterator)
        return text;
    icu::UnicodeString buffer(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    {
        QMutexLocker lock(&mutex);
        transliterator->transliterate(buffer);
    }
    return QString(reinterpret_cast<const QChar *>(buffer.getBuffer()), buffer.length());
}

QString firstGrapheme(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : text;
}
} // namespace

QString PinyinInitial::of(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("#");
    // Only the start decides the letter; the surname's own reading comes first.
    const QString first = firstGrapheme(trimmed);
    const QString reading = surnameReadings().value(first, transliterate(first));
    const QChar letter = reading.isEmpty() ? QChar() : reading.front().toUpper();
    if (letter >= u'A' && letter <= u'Z')
        return QString(letter);
    return QStringLiteral("#");
}

void PinyinInitial::prepare()
{
    // A first transliteration too, which reads the rules' data.
    transliterate(QStringLiteral("张"));
}

bool PinyinInitial::isPrepared()
{
    return pinyinTransliteratorMade;
}
