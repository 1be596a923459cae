/*
 * Builds the attendance line of a lesson by checking, in this order, whether it is done, whether
 * it has records and whether it has students.
 */
#include "core/util/billing_text_formatter.h"

#include "core/util/hour_number.h"

QString BillingTextFormatter::formatLessonHour(double hours)
{
    return HourNumber::wholeOrShortest(hours);
}

QString BillingTextFormatter::formatLessonAttendanceText(bool hasStudents, bool isDone,
                                                         const QList<StatisticsResponseV3LessonMemberData> &records,
                                                         double lessonHour)
{
    // Returns before the records are looked at, so a lesson not yet done shows hours even if some
    // exist.
    if (!isDone)
        return QStringLiteral("预计 ") + formatLessonHour(lessonHour) + QStringLiteral(" 课时");
    if (!records.isEmpty()) {
        qsizetype signedIn = 0;
        for (const StatisticsResponseV3LessonMemberData &record : records)
            if (record.state.value_or(0) == 1)
                ++signedIn;
        return QStringLiteral("已签到 ") + QString::number(signedIn) + QStringLiteral(" 人");
    }
    return hasStudents ? QStringLiteral("签到数据暂不可用") : QStringLiteral("无学员");
}
