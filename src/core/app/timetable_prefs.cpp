/*
 * Converts the weekdays off between a list of numbers and comma-separated text, and reads them
 * from storage.
 */
#include "core/app/timetable_prefs.h"

#include "core/service/storage_service.h"

#include <QStringList>

namespace TimetablePrefs {

std::optional<QList<int>> parseNonWorkingDays(const QString &stored)
{
    QList<int> days;
    if (stored.isEmpty())
        return days;
    for (const QString &piece : stored.split(QLatin1Char(','))) {
        bool ok = false;
        const int day = piece.trimmed().toInt(&ok);
        // One bad piece rejects the whole text: "6, 7" gives 6 and 7, but "6,x" and "6,,7" give
        // nothing.
        if (!ok)
            return std::nullopt;
        days << day;
    }
    return days;
}

QString formatNonWorkingDays(const QList<int> &days)
{
    QStringList pieces;
    for (int day : days)
        pieces << QString::number(day);
    return pieces.join(QLatin1Char(','));
}

std::optional<QList<int>> readNonWorkingDays(const StorageService &storage)
{
    // A missing key means the default weekend, whereas a stored empty text means no days off, so
    // the two must stay apart.
    if (!storage.containsKey(noWorkingDays))
        return QList<int>{6, 7};
    return parseNonWorkingDays(storage.getString(noWorkingDays));
}

} // namespace TimetablePrefs
