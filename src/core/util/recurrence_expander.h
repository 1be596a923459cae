#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace RecurrenceExpander {

// Starts of the occurrences of a series whose start s satisfies windowStart <= s < windowEnd,
// in ascending order, without the excluded starts (compared to the minute).
// Times are local; an empty or invalid rule gives no occurrences.
QList<QDateTime> occurrences(const QString &rule, const QDateTime &seriesStart,
                             const QDateTime &windowStart, const QDateTime &windowEnd,
                             const QList<QDateTime> &exclusions = {});

}  // namespace RecurrenceExpander
