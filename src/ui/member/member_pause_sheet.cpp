/*
 * Lets the user choose the days of a pause and an optional remark, then sends them for one
 * subscription. open() builds the content, hands its frame to a modal sheet and waits; the date
 * pickers change m_start and m_end, and refresh() copies both into the fields and the day count.
 * submit() sends the request and emits saved() when it was accepted, which finishes the sheet and
 * lets open() return true. pickDate() and submit() hold a guarded pointer, since the sheet can go
 * away while they wait.
 */
#include "ui/member/member_pause_sheet.h"

#include "core/bean/member/subscription_values.h"
#include "core/http/page_request.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/member_subscription_api.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/picker_sheet.h"
#include "ui/member/member_sheet_frame.h"
#include "ui/theme/app_typography.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {
// Parameters are taken by value so they live in the coroutine's own frame after the calling lambda
// has returned. The answer goes through the shared flag because the request action yields no
// value.
QCoro::Task<void> memberPauseSend(qint64 subscriptionId, QDate start, QDate end, std::optional<QString> remark,
                                  std::shared_ptr<bool> accepted)
{
    *accepted = co_await MemberSubscriptionApi::pause(subscriptionId, start, end, std::move(remark));
}
} // namespace

MemberPauseSheet::MemberPauseSheet(qint64 subscriptionId, const std::optional<QString> &planEnd, const QDateTime &now)
    : m_subscriptionId(subscriptionId)
    , m_planEnd(SubscriptionValues::parseDay(planEnd))
    , m_now(now)
    , m_start(now)
    , m_end(now.addDays(6))
{
    // Six days after the start gives seven counted days. Opened on the 10th, the end is the 16th;
    // a plan ending on the 14th cuts it to the 14th, five days. A plan that ended before today
    // leaves the end before the start, so days() is 0 and submit() refuses.
    if (m_planEnd && m_end.date() > *m_planEnd)
        m_end = QDateTime(*m_planEnd, QTime(0, 0));
    const auto texts = L();
    m_frame = new MemberSheetFrame(texts->subscriptionPauseTitle(), QStringLiteral("memberPauseSheet"));
    // The frame owns this object from here on, so destroying the frame destroys both and the
    // guarded pointers below turn null.
    setParent(m_frame);
    QVBoxLayout *column = m_frame->column();
    auto *dates = new QHBoxLayout;
    dates->setSpacing(12);
    m_startField = m_frame->addDateColumn(dates, texts->subscriptionStartDateLabel(), QStringLiteral("memberPauseStart"));
    m_endField = m_frame->addDateColumn(dates, texts->subscriptionEndDateLabel(), QStringLiteral("memberPauseEnd"));
    connect(m_startField, &QPushButton::clicked, this, [this] { pickDate(true); });
    connect(m_endField, &QPushButton::clicked, this, [this] { pickDate(false); });
    column->addLayout(dates);
    m_summary = new QLabel(m_frame);
    m_summary->setObjectName(QStringLiteral("memberPauseSummary"));
    m_summary->setWordWrap(true);
    AppTypography::setRole(m_summary, TextRole::caption, TextTone::sub);
    m_summary->setContentsMargins(0, 6, 0, 0);
    column->addWidget(m_summary);
    m_frame->sectionLabel(texts->commonRemark());
    m_remark = m_frame->input(texts->commonOptional(), false, QStringLiteral("memberPauseRemark"));
    column->addWidget(m_remark);
    QPushButton *confirm = m_frame->confirmButton(texts->subscriptionConfirmPause(), QStringLiteral("memberPauseConfirm"));
    connect(confirm, &QPushButton::clicked, this, [this] { submit(); });
    refresh();
}

QCoro::Task<bool> MemberPauseSheet::open(QWidget *context, qint64 subscriptionId, std::optional<QString> planEnd,
                                         QDateTime now)
{
    auto *content = new MemberPauseSheet(subscriptionId, planEnd, now);
    auto *sheet = new ModalSheet(context, content->frame());
    sheet->setPlacement(ModalSheet::Placement::bottom);
    connect(content, &MemberPauseSheet::saved, sheet, [sheet] { sheet->finish(true); });
    const std::optional<QVariant> value = co_await sheet->result();
    co_return value.has_value();
}

int MemberPauseSheet::days() const
{
    // Calendar days, so a start at the time the sheet opened counts its whole day.
    return int(std::max<qint64>(0, m_start.date().daysTo(m_end.date()) + 1));
}

void MemberPauseSheet::refresh()
{
    m_startField->setDate(m_start.date());
    m_endField->setDate(m_end.date());
    m_summary->setText(L()->subscriptionPauseSummary(days()));
}

QCoro::Task<void> MemberPauseSheet::pickDate(bool start)
{
    const QPointer<MemberPauseSheet> self(this);
    QDateTime initial = start ? m_start : m_end;
    QString title = start ? L()->subscriptionStartDateLabel() : L()->subscriptionEndDateLabel();
    const QDateTime first(m_now.date().addDays(-1), QTime(0, 0));
    const QDateTime last(m_planEnd.value_or(QDate(2100, 1, 1)), QTime(0, 0));
    const std::optional<QDateTime> picked =
        co_await PickerSheet::showDatePickerSheet(m_frame, std::move(initial), std::move(title), first, last);
    if (!self || !picked)
        co_return;
    // A start moved past the end pulls the end along: start 20 with end 16 becomes 20 to 20, one
    // day. An end picked before the start is kept, and submit() turns it down.
    if (start) {
        m_start = *picked;
        if (m_end.date() < m_start.date())
            m_end = m_start;
    } else {
        m_end = *picked;
    }
    refresh();
}

QCoro::Task<void> MemberPauseSheet::submit()
{
    if (m_busy)
        co_return;
    const auto texts = L();
    if (m_end.date() < m_start.date()) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(texts->subscriptionDateError());
        co_return;
    }
    const QString remark = m_remark->text().trimmed();
    std::optional<QString> sentRemark;
    if (!remark.isEmpty())
        sentRemark = remark;
    // Set after the date check, so a refused date leaves the button usable; until the request
    // ends, further clicks return at the top.
    m_busy = true;
    const QPointer<MemberPauseSheet> self(this);
    auto accepted = std::make_shared<bool>(false);
    PageRequest::Action action = [id = m_subscriptionId, start = m_start.date(), end = m_end.date(), sentRemark, accepted] {
        return memberPauseSend(id, start, end, sentRemark, accepted);
    };
    co_await PageRequest::request(std::move(action));
    // Announced before the guard, so a success is reported even when the sheet closed meanwhile;
    // texts and accepted live in the coroutine, not in the sheet.
    if (*accepted) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showSuccess(texts->subscriptionPausedSuccess());
    }
    if (!self)
        co_return;
    m_busy = false;
    if (*accepted)
        Q_EMIT saved();
}

#include "moc_member_pause_sheet.cpp"
