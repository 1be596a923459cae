#include "core/util/file_name_cleaner.h"

#include <QTextBoundaryFinder>

namespace {
bool fileNameCleanerRefuses(QChar c)
{
    const char16_t u = c.unicode();
    // Direction marks make a name read otherwise than it is ("gpj.exe" shown as "exe.jpg").
    const bool direction = u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E)
                           || (u >= 0x2066 && u <= 0x2069);
    return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || direction;
}

qsizetype fileNameCleanerUtf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}
} // namespace

QString FileNameCleaner::clean(const QString &part)
{
    QString cleaned;
    cleaned.reserve(part.size());
    for (const QChar c : part)
        if (!fileNameCleanerRefuses(c))
            cleaned.append(c);
    // Removing one ".." can join two dots into another.
    while (cleaned.contains(QLatin1String("..")))
        cleaned.replace(QLatin1String(".."), QLatin1String("."));
    // A name starting with a dot is hidden in the file manager.
    if (cleaned.startsWith(u'.'))
        cleaned.remove(0, 1);
    return cleaned;
}

bool FileNameCleaner::isSafe(const QString &fileName)
{
    if (fileName.isEmpty() || fileName.startsWith(u'.'))
        return false;
    for (const QChar c : fileName)
        if (fileNameCleanerRefuses(c))
            return false;
    return true;
}

QString FileNameCleaner::fit(const QString &fileName, int maxBytes)
{
    if (fileNameCleanerUtf8Size(fileName) <= maxBytes)
        return fileName;
    // A short ending after the last dot is the file's kind: it stays whole.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const bool hasExtension = dot > 0 && fileName.size() - dot <= 10;
    const QString extension = hasExtension ? fileName.mid(dot) : QString();
    const QString base = hasExtension ? fileName.left(dot) : fileName;
    const qsizetype room = maxBytes - fileNameCleanerUtf8Size(extension);
    // Cut between whole characters as the reader sees them (a letter and its marks stay together).
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, base);
    qsizetype end = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        if (fileNameCleanerUtf8Size(QStringView(base).left(next)) > room)
            break;
        end = next;
    }
    return base.left(end).trimmed() + extension;
}
