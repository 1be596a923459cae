#include "core/util/file_name_cleaner.h"

namespace {
bool fileNameCleanerRefuses(QChar c)
{
    return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control;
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
    return cleaned;
}

bool FileNameCleaner::isSafe(const QString &fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return false;
    for (const QChar c : fileName)
        if (fileNameCleanerRefuses(c))
            return false;
    return true;
}
