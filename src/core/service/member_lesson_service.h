#pragma once

#include "core/bean/lesson/lesson_record_entity.h"
#include "core/bean/lesson/member_upcoming_lesson_entity.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>

// One student's lessons on the server: past records, page by page or for a period, and the
// coming occurrences. Every call raises the ApiException of a failed request.
class MemberLessonService {
public:
    static inline const QString recordPagePath = QStringLiteral("lesson/getLessonRecordV2");
    static inline const QString recordRangePath = QStringLiteral("lesson/getLessonByMemberIdDateTimeRangeV2");
    static inline const QString exportPath = QStringLiteral("lesson/getLessonRecordByMemberId");
    static inline const QString upcomingPath = QStringLiteral("lesson/getMemberUpcomingLessons");
    static constexpr int recordPageSize = 10;
    static constexpr int upcomingPageSize = 20;

    struct UpcomingPage {
        QList<MemberUpcomingLessonEntity> lessons;
        bool hasMore = false;
    };

    // No data counts as an empty page. A record that cannot be read is left out.
    static QCoro::Task<QList<LessonRecordEntity>> recordPage(QString memberId, int page);
    static QCoro::Task<QList<LessonRecordEntity>> recordsInRange(QString memberId, QDateTime start,
                                                                QDateTime end);
    // The records an export takes, chosen by the body's range or count.
    static QCoro::Task<QList<LessonRecordEntity>> recordsForExport(QJsonObject body);
    // Occurrences without a lesson id are dropped; more pages only for a "hasMore" of true.
    // A "list" that is not an array fails the call.
    static QCoro::Task<UpcomingPage> upcomingPage(QString memberId, QDateTime start, QDateTime end,
                                                  int page);
};
