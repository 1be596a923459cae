// The billing switch and the subscription half of the student's page.
#include "ui/member/member_detail_page.h"

#include "core/http/page_request.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/member_subscription_api.h"
#include "core/util/hour_number.h"
#include "ui/dialog/app_dialog.h"
#include "ui/member/member_billing_switch.h"
#include "ui/member/member_pause_sheet.h"
#include "ui/member/member_subscription_sheet.h"
#include "ui/member/member_subscription_tab.h"

#include <QBoxLayout>
#include <QPointer>

namespace {
// Hands the reply out through a shared flag, since the action given to PageRequest returns no
// value. The arguments are taken by value and so live in this coroutine's own frame across the
// await. If resume throws, the assignment is skipped and the flag keeps its false.
QCoro::Task<void> memberDetailResume(qint64 subscriptionId, std::shared_ptr<bool> accepted)
{
    *accepted = co_await MemberSubscriptionApi::resume(subscriptionId);
}

} // namespace

void MemberDetailPage::refreshBillingSwitch()
{
    // While the detail loads, remaining() would still answer with the record's figure, so it is
    // bypassed and the switch shows "--".
    const std::optional<double> left = m_loading ? std::nullopt : remaining();
    const QString hours = left ? HourNumber::formatNumber(*left) : QStringLiteral("--");
    m_switch->setSubtitles(L()->memberHoursRemainingShort(hours), MemberSubscriptionTab::switchSubtitle(m_subscription));
}

// Brings the whole billing card in line with m_segment and m_subscription. The hours half is only
// shown or hidden, but the subscription half is thrown away and built anew, so a changed plan
// reaches the screen only through this call.
void MemberDetailPage::refreshBilling()
{
    refreshBillingSwitch();
    m_switch->setSegment(m_segment);
    m_hoursHalf->setVisible(m_segment == 0);
    if (m_subscriptionHalf) {
        // Out of the page at once, deleted once the tap that may have asked for this is over.
        m_subscriptionHalf->hide();
        m_subscriptionHalf->setParent(nullptr);
        m_subscriptionHalf->deleteLater();
        m_subscriptionHalf = nullptr;
    }
    if (m_segment != 1)
        return;
    auto *tab = new MemberSubscriptionTab(m_subscription, m_clock.now(), m_hoursHalf->parentWidget());
    // The returned tasks are dropped on purpose: a QCoro task starts at once and runs on without
    // its handle.
    connect(tab, &MemberSubscriptionTab::openRequested, this, [this] { openSubscriptionSheet(false); });
    connect(tab, &MemberSubscriptionTab::manageRequested, this, [this] { openSubscriptionSheet(true); });
    connect(tab, &MemberSubscriptionTab::pauseRequested, this, [this] { openPauseSheet(); });
    connect(tab, &MemberSubscriptionTab::resumeRequested, this, [this] { resumeSubscription(); });
    m_billingColumn->addWidget(tab);
    m_subscriptionHalf = tab;
}

void MemberDetailPage::chooseSegment(int segment)
{
    // Recorded before the comparison, so tapping the segment already shown also counts as a choice
    // and stops loadSubscription from switching later.
    m_segmentChosen = true;
    if (segment == m_segment)
        return;
    m_segment = segment;
    refreshBilling();
}

QCoro::Task<void> MemberDetailPage::loadSubscription()
{
    if (!m_member->id)
        co_return;
    // The page can be deleted during the await, so this pointer is tested before any member is
    // touched again.
    const QPointer<MemberDetailPage> self(this);
    const QDate today = m_clock.now().toLocalTime().date();
    std::optional<ActiveSubscription> plan;
    try {
        plan = co_await MemberSubscriptionApi::displayed(*m_member->id, today);
    } catch (...) {
        // A reply of the wrong shape leaves the page as it was.
        co_return;
    }
    if (!self || isClosed())
        co_return;
    // A reply without a plan is stored too and clears the one shown before; only a failure keeps
    // it.
    m_subscription = std::move(plan);
    // Only ever towards the plan, and never over the user's own choice.
    if (!m_segmentChosen && m_subscription && m_subscription->active)
        m_segment = 1;
    refreshBilling();
}

QCoro::Task<void> MemberDetailPage::openSubscriptionSheet(bool existing)
{
    if (!m_member->id)
        co_return;
    const QPointer<MemberDetailPage> self(this);
    QString memberId = *m_member->id;
    // Without a plan the sheet is opened for a new subscription, even when the page is showing
    // one.
    std::optional<ActiveSubscription> plan = existing ? m_subscription : std::nullopt;
    QDateTime now = m_clock.now();
    const bool saved = co_await MemberSubscriptionSheet::open(this, std::move(memberId), std::move(plan), std::move(now));
    // The sheet may outlive the page; self is tested first because loadSubscription reads members
    // straight away.
    if (self && saved)
        co_await loadSubscription();
}

QCoro::Task<void> MemberDetailPage::openPauseSheet()
{
    // Pausing is addressed by the subscription's id, so a plan that came without one ends here
    // with a notice.
    if (!m_subscription || !m_subscription->subscriptionId) {
        LoadingOverlay::notify(L()->subscriptionInfoMissing());
        co_return;
    }
    const QPointer<MemberDetailPage> self(this);
    std::optional<QString> planEnd = m_subscription->endDate;
    QDateTime now = m_clock.now();
    const bool paused =
        co_await MemberPauseSheet::open(this, *m_subscription->subscriptionId, std::move(planEnd), std::move(now));
    if (self && paused)
        co_await loadSubscription();
}

QCoro::Task<void> MemberDetailPage::resumeSubscription()
{
    if (!m_subscription || !m_subscription->subscriptionId) {
        LoadingOverlay::notify(L()->subscriptionInfoMissing());
        co_return;
    }
    const auto texts = L();
    // Copied out now, because the action runs after the dialog, when m_subscription may have been
    // replaced or the page deleted.
    const qint64 subscriptionId = *m_subscription->subscriptionId;
    AppDialogRequest request;
    request.title = texts->subscriptionResumeEarly();
    request.content = texts->subscriptionResumeMessage();
    request.cancelText = texts->actionCancel();
    request.confirmText = texts->subscriptionConfirmResume();
    const QPointer<MemberDetailPage> self(this);
    const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
    // Both a declined dialog (false) and one closed without an answer (none) stop here.
    if (!self || answer != true)
        co_return;
    // Owned jointly by this coroutine and the action, so the flag stays valid whichever of the two
    // ends first.
    auto accepted = std::make_shared<bool>(false);
    PageRequest::Action action = [subscriptionId, accepted] { return memberDetailResume(subscriptionId, accepted); };
    co_await PageRequest::request(std::move(action));
    if (!*accepted)
        co_return;
    // Success is announced even if the page has gone meanwhile, since this uses only locals; the
    // reload below needs the page.
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showSuccess(texts->subscriptionResumedSuccess());
    if (self)
        co_await loadSubscription();
}
