/*
 * Steps through Qt's grapheme boundaries to count or cut a text, so lengths are visible characters
 * and not UTF-16 units.
 */
#include "core/util/grapheme_text.h"

#include <QTextBoundaryFinder>

namespace GraphemeText {

qsizetype count(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    while (finder.toNextBoundary() > 0)
        ++characters;
    return characters;
}

QString left(const QString &text, qsizetype n)
{
    if (n <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < n; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // Past the last boundary the finder gives -1; end then stays put and a short text comes
        // back whole.
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace GraphemeText
