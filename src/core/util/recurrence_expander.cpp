#include "recurrence_expander.h"

namespace RecurrenceExpander {

QList<QDateTime> occurrences(const QString &rule, const QDateTime &seriesStart,
                             const QDateTime &windowStart, const QDateTime &windowEnd,
                             const QList<QDateTime> &exclusions)
{
    Q_UNUSED(rule)
    Q_UNUSED(seriesStart)
    Q_UNUSED(windowStart)
    Q_UNUSED(windowEnd)
    Q_UNUSED(exclusions)
    return {};
}

}  // namespace RecurrenceExpander
