#include "core/bean/member/pinyin_initial.h"

#include "core/bean/member/pinyin_initial_table.h"

#include <QHash>
#include <QTextBoundaryFinder>

namespace {
// Surnames read differently from the common word, which the transliterator the table was made
// from still gets wrong on some ICU versions.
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
    const auto surname = surnameReadings().constFind(first);
    if (surname != surnameReadings().cend())
        return QString(surname->front().toUpper());
    // A grapheme's marks never change the letter of the code point it starts with.
    const char32_t start = first.size() > 1 && first.front().isHighSurrogate() && first.at(1).isLowSurrogate()
        ? QChar::surrogateToUcs4(first.front(), first.at(1))
        : first.front().unicode();
    return QString(QLatin1Char(PinyinInitialTable::letterOf(start)));
}
