#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace RecurrenceExpander {

// Starts of the occurrences of a series whose start s satisfies windowStart <= s < windowEnd,
// in ascending order, without the excluded starts (compared to the minute).
// Times are local; an empty or invalid rule gives no occurrences.
QList<QDateTime> occurrences(const QString &rule, const QDateTime &seriesStart,
    const QDateTime &windowStart, const QDateTime &windowEnd,
    const QList<QDateTime> &exclusions = {});

// Start of the last occurrence of a series that ends by COUNT or UNTIL; nothing for an endless
// series, an invalid rule or a series without occurrences.
std::optional<QDateTime> lastOccurrence(const QString &rule, const QDateTime &seriesStart);

} // namespace RecurrenceExpander
