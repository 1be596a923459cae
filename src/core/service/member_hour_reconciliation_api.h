#pragma once

#include "core/bean/member/member_hour_reconciliation_result.h"

#include <QCoro/QCoroTask>
#include <QStringList>

// The lesson-hour reconciliation calls: a preview of the students whose summary differs from
// their detailed records, and the correction of one or several. Every call raises the
// ApiException of a failed request, an empty reply or a reply of the wrong shape.
class MemberHourReconciliationApi {
public:
    static inline const QString previewPath = QStringLiteral("member/previewLessonHourReconciliation");
    static inline const QString reconcilePath = QStringLiteral("member/reconcileLessonHours");

    static QCoro::Task<MemberHourReconciliationResult> previewAll();
    static QCoro::Task<MemberHourReconciliationResult> reconcileMember(QString memberId);
    static QCoro::Task<MemberHourReconciliationResult> reconcileAll(QStringList memberIds);

private:
    static QCoro::Task<MemberHourReconciliationResult> request(QString path, QJsonObject body);
};
