/*
 * Tells whether an address is one of the reads sent by POST, by comparing the end of its path with
 * a fixed list. The list is built once, on the first call, and shared afterwards. Entries have no
 * leading slash, since the comparison looks for that slash itself.
 */
#include "core/http/read_paths.h"

#include <QStringList>

namespace {
const QStringList &postedReads()
{
    static const QStringList paths{
        // Start-up and the account.
        QStringLiteral("config/get"),
        QStringLiteral("abtest/variants"),
        QStringLiteral("checkVersion"),
        QStringLiteral("userInfo"),
        QStringLiteral("user/exportPersonalData"),
        // The timetable and a lesson.
        QStringLiteral("lesson/firstLoadLessonData"),
        QStringLiteral("lesson/getNormalLessonListV4"),
        QStringLiteral("lessonV3/detail"),
        QStringLiteral("lessonState/getLessonMemberStateV3"),
        // Students.
        QStringLiteral("member/getMembersV2"),
        QStringLiteral("member/getDetail"),
        QStringLiteral("member/getLessonStat"),
        QStringLiteral("member/getLessonStatBatch"),
        QStringLiteral("member/tag/list"),
        QStringLiteral("member/previewLessonHourReconciliation"),
        QStringLiteral("lesson/getLessonByMemberIdDateTimeRangeV2"),
        QStringLiteral("lesson/getLessonRecordByMemberId"),
        QStringLiteral("lesson/getMemberUpcomingLessons"),
        // Statistics.
        QStringLiteral("statistics/getStatisticsDataV3"),
        QStringLiteral("statistics/getMemberSignList"),
        QStringLiteral("statistics/getAllMemberStatistics"),
        QStringLiteral("statistics/getPaymentRecordByType"),
        QStringLiteral("statistics/getRecentFiveMonthIncomeTrendData"),
        QStringLiteral("statistics/getConsumeIncomeDetail"),
        QStringLiteral("memberSubscription/income"),
    };
    return paths;
}
} // namespace

bool ReadPaths::contains(const QUrl &address)
{
    // The base address's own path comes first; its segments are whole, so a read is matched
    // from a slash on.
    const QString path = address.path();
    // The size test keeps the index of the preceding character from going below zero. For
    // "/v1/userInfo" (12 characters) and "userInfo" (8), the character at 3 is a slash, so it
    // matches; "/v1/getuserInfo" has a "t" there and does not.
    for (const QString &read : postedReads())
        if (path.size() > read.size() && path.endsWith(read) && path.at(path.size() - read.size() - 1) == u'/')
            return true;
    return false;
}
