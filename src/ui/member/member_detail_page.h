#pragma once

#include "core/http/write_action.h"
#include "core/app/clock.h"
#include "core/bean/member/active_subscription.h"
#include "core/bean/member/member.h"
#include "core/eventbus/event_bus.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <optional>

class AvatarView;
class ElidedLabel;
class FlowLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class MemberDetailHoursBar;
class MemberHourReconciliationBanner;
class MemberInviteButton;
class MemberBillingSwitch;

// One student: the hero card, the billing card (hours with the way to renew, or the
// subscription with its sheets), the contact card, editing and deleting. Leaving it (back, Escape, Alt+Left, the mouse's back button) closes it with
// its current record; a deletion closes it with nothing.
class MemberDetailPage : public Page {
    Q_OBJECT
public:
    // "Today" of the subscription half comes from the clock, which outlives the page.
    explicit MemberDetailPage(SharedMember member, const Clock &clock = Clock::system(), QWidget *parent = nullptr);
    ~MemberDetailPage() override;

    const Member &member() const { return *m_member; }
    SharedMember sharedMember() const { return m_member; }
    bool isLoading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    bool isBound() const { return m_bound; }
    // 0 the hours half of the billing card, 1 the subscription half.
    int billingSegment() const { return m_segment; }
    const std::optional<ActiveSubscription> &displayedSubscription() const { return m_subscription; }
    // Bought minus used: the record's until the detail loaded, then the detail's; none while
    // the hours are unknown.
    std::optional<double> remaining() const;
    // The figures of "member/getDetail"; none while loading or when the reply lacked one.
    std::optional<double> detailTotal() const { return m_total; }
    std::optional<double> detailUsed() const { return m_used; }
    // Corrected hours: into the record and the detail's figures alike.
    void applyHours(double total, double used);
    MemberHourReconciliationBanner *hourBanner() const { return m_hourBanner; }
    MemberInviteButton *inviteButton() const { return m_invite; }

    // Shows the student's page over the current screen (over an open side panel too);
    // returns it, or none without a window. The shared record is the opener's own.
    static MemberDetailPage *open(const Member &member);
    static MemberDetailPage *open(SharedMember member, const Clock &clock = Clock::system());
    // A student named by a lesson: her record holds no hours, so none is shown, offered or
    // compared with the list's until her detail loads, whose figures the record then takes.
    static MemberDetailPage *openWithoutHours(const Member &member);

    // With syncStudentCache (the reconciliation's reload) the figures are copied into the record
    // too, and a failure other than an ended session is left to the caller to report.
    QCoro::Task<bool> loadDetail(bool syncStudentCache = false);
    QCoro::Task<void> editMember();
    QCoro::Task<void> deleteMember();
    // After a delete of unknown outcome settled: gone from the service, the page closes.
    QCoro::Task<void> checkStillListed();
    // After another change of this student was settled: the service's figures, in the record too.
    QCoro::Task<void> reloadAfterSettlement();
    QCoro::Task<void> openRenew();
    // The active plan, else the list's latest; a failure leaves what is shown.
    QCoro::Task<void> loadSubscription();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void leave();
    void refresh();
    void refreshHero();
    void refreshHours();
    void refreshContact();
    void call();
    void openRoute(const QString &route);
    void refreshBilling();
    void refreshBillingSwitch();
    void chooseSegment(int segment);
    QCoro::Task<void> openSubscriptionSheet(bool existing);
    QCoro::Task<void> openPauseSheet();
    QCoro::Task<void> resumeSubscription();

    SharedMember m_member;
    const Clock &m_clock;
    std::optional<double> m_total;
    std::optional<double> m_used;
    bool m_loading = true;
    // The last load failed: the figures stay unknown and 重试 is offered.
    bool m_loadFailed = false;
    // A load failed and none succeeded yet: the record's figures are not trusted either (a
    // lesson hands in a record without any), so nothing is shown or offered from them.
    bool m_hoursUnknown = false;
    // The record's figures are the list's, which the reconciliation banner compares.
    bool m_recordHasHours = true;
    bool m_bound = false;
    std::optional<ActiveSubscription> m_subscription;
    int m_segment = 0;
    bool m_segmentChosen = false;
    EventBus::ListenerId m_refreshListener = 0;
    EventBus::ListenerId m_hoursListener = 0;
    EventBus::ListenerId m_settledListener = 0;
    QLabel *m_confirming = nullptr;
    // The delete: confirming it again repeats it under its key.
    WriteAction m_deleteAction;

    QPushButton *m_retry = nullptr;
    QPushButton *m_renew = nullptr;
    AvatarView *m_avatar = nullptr;
    ElidedLabel *m_name = nullptr;
    QWidget *m_badgeHost = nullptr;
    FlowLayout *m_badges = nullptr;
    QLabel *m_totalFigure = nullptr;
    QLabel *m_usedFigure = nullptr;
    QLabel *m_remainingFigure = nullptr;
    MemberDetailHoursBar *m_bar = nullptr;
    QLabel *m_status = nullptr;
    MemberBillingSwitch *m_switch = nullptr;
    QWidget *m_hoursHalf = nullptr;
    QWidget *m_subscriptionHalf = nullptr;
    QVBoxLayout *m_billingColumn = nullptr;
    QVBoxLayout *m_contactRows = nullptr;
    QWidget *m_contactCard = nullptr;
    MemberHourReconciliationBanner *m_hourBanner = nullptr;
    MemberInviteButton *m_invite = nullptr;
};
