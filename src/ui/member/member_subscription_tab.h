#pragma once

#include "core/bean/member/active_subscription.h"

#include <QDateTime>
#include <QWidget>
#include <optional>

// The subscription half of a student's billing card: the plan's card with pause or resume and
// manage, or, without a plan, what a plan does and the button that opens one.
class MemberSubscriptionTab : public QWidget {
    Q_OBJECT
public:
    MemberSubscriptionTab(const std::optional<ActiveSubscription> &plan, const QDateTime &now,
                          QWidget *parent = nullptr);

    // "生效中", "待生效" and the like; also the billing switch's subtitle for such a plan.
    static QString stateLabel(std::optional<qint64> state);
    // The switch's subtitle for the displayed plan.
    static QString switchSubtitle(const std::optional<ActiveSubscription> &plan);
    static QColor cardColor(const ActiveSubscription &plan);

Q_SIGNALS:
    void openRequested();
    void manageRequested();
    void pauseRequested();
    void resumeRequested();

private:
    QWidget *card(const ActiveSubscription &plan, const QDateTime &now);
    QWidget *emptyPanel();
};
