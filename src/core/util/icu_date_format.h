#pragma once

#include <QDateTime>
#include <QString>

// Locale-aware date texts from ICU skeletons ("MMMd", "E", "yMMMEd", "jm", ...), or from a
// fixed pattern, in a text locale such as "zh", "zh_Hant", "en".
namespace IcuDateFormat {
QString formatSkeleton(const QDateTime &dateTime, const QString &skeleton, const QString &localeName);
QString formatPattern(const QDateTime &dateTime, const QString &pattern, const QString &localeName);
// ICU's best pattern for a skeleton in that locale ("yMMM" in "zh": "y年M月").
QString bestPattern(const QString &skeleton, const QString &localeName);
} // namespace IcuDateFormat
