/*
 * Carries the data of one lesson export and builds the texts printed with it. The constructor only
 * stores what it is given: the total hours are not recomputed from the records, so the caller must
 * keep both in step. Dates go through inSkeleton and hours through oneDecimal, and the sentences
 * around them come from the localized texts.
 */
#include "core/bean/lesson/lesson_export_data.h"

#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"

#include <algorithm>
#include <cmath>

namespace {
// The locale is asked for on each call, so a change of the text language shows in the next text
// that is built.
QString inSkeleton(const QDateTime &dateTime, const char *skeleton)
{
    using Format = DateTimeUtil::Format;
    return Format { Format::Kind::Skeletons, { QString::fromLatin1(skeleton) },
        DateTimeUtil::textLocaleName() }
        .format(dateTime);
}

// 12.25 -> "12.3": round the tenths first to 15 digits so that binary noise (0.15 is
// 1.4999... tenths) cannot decide a half.
QString oneDecimal(double value)
{
    const double tenths = QString::number(value * 10, 'g', 15).toDouble();
    // Adding 0.0 turns a rounded -0 into 0.
    return QString::number(std::round(tenths) / 10 + 0.0, 'f', 1);
}
} // namespace

// Inside the parentheses the names mean the parameters, which are moved from; code added to the
// body would see the fields instead.
LessonExportData::LessonExportData(QDateTime startDate, QDateTime endDate, QString memberName,
    QList<LessonRecordEntity> records, double totalLessonHours, QDateTime exportTime,
    ExportTypeEnum exportType, int count)
    : startDate(std::move(startDate))
    , endDate(std::move(endDate))
    , memberName(std::move(memberName))
    , records(std::move(records))
    , totalLessonHours(totalLessonHours)
    , exportTime(std::move(exportTime))
    , exportType(exportType)
    , count(count)
{ }

QString LessonExportData::getExportTimeString() const
{
    return inSkeleton(exportTime, "yMMMd") + u' ' + inSkeleton(exportTime, "Hm");
}

QString LessonExportData::getTotalLessonHoursString() const
{
    return L()->exportConsumed(oneDecimal(totalLessonHours));
}

int LessonExportData::getCompletedLessonsCount() const
{
    // An absent state is not equal to 1, so such a record does not count as completed.
    return int(std::count_if(records.cbegin(), records.cend(),
        [](const LessonRecordEntity &record) { return record.state == 1; }));
}

int LessonExportData::getIncompleteLessonsCount() const
{
    // Taken as the remainder, so both counts add up to the number of records: five records with
    // three signed in leave two, whatever state those two have.
    return int(records.size()) - getCompletedLessonsCount();
}

QString LessonExportData::getCountString() const
{
    // Prints the number asked for, which can be larger than the number of records found.
    return L()->exportRecent(count);
}

QString LessonExportData::getTimeRangeString() const
{
    return L()->tableTimeRange(inSkeleton(startDate, "yMMMd"), inSkeleton(endDate, "yMMMd"));
}
