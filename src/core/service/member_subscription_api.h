#pragma once

#include "core/bean/member/active_subscription.h"
#include "core/bean/member/member_subscription.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <optional>

// A student's subscriptions on the server: the plan the student's page shows, and opening,
// changing, pausing and resuming a plan.
class MemberSubscriptionApi {
public:
    static inline const QString activePath = QStringLiteral("memberSubscription/active");
    static inline const QString listPath = QStringLiteral("memberSubscription/list");
    static inline const QString addPath = QStringLiteral("memberSubscription/add");
    static inline const QString updatePath = QStringLiteral("memberSubscription/update");
    static inline const QString pausePath = QStringLiteral("memberSubscription/pause");
    static inline const QString resumePath = QStringLiteral("memberSubscription/resume");

    // What the sheet sends: a plan without id is added, one with id updated.
    struct PlanForm {
        std::optional<qint64> id;
        qint64 periodType = 1;
        QDate start;
        QDate end;
        qint64 limitType = 0;
        qint64 limitCount = 0;
        std::optional<QString> remark;
        std::optional<double> price;
    };

    // The server's active plan when it has an id, else the list's first in display order;
    // a failed call counts as no answer. Raises for a reply of the wrong shape.
    static QCoro::Task<std::optional<ActiveSubscription>> displayed(QString memberId, QDate today);
    // Current plans first, then those to come, then ended ones, switched-off ones last; among
    // equals the later end (else start, else creation) first. Plans without id are left out.
    static std::optional<MemberSubscription> latest(const QList<MemberSubscription> &plans, const QDate &today);

    // Each raises the ApiException of a failed request; false when the reply carried no data
    // (an update needs none).
    static QCoro::Task<bool> save(QString memberId, PlanForm form);
    static QCoro::Task<bool> pause(qint64 subscriptionId, QDate start, QDate end, std::optional<QString> remark);
    static QCoro::Task<bool> resume(qint64 subscriptionId);
};
