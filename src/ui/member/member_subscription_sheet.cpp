/*
 * Opens a plan for a student or renews an existing one, from a form of period, dates, price, usage
 * limit and remark. The chips and date pickers write m_periodType, m_limitType, m_start and m_end,
 * and each change ends in refresh(), which redraws the form from those members. Unless the period
 * is custom, the end is derived from the start and the period. submit() reads the text fields,
 * checks the input, sends the form and emits saved() on acceptance; open() then returns true.
 */
#include "ui/member/member_subscription_sheet.h"

#include "core/bean/member/subscription_limit.h"
#include "core/bean/member/subscription_period.h"
#include "core/http/page_request.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/member_subscription_api.h"
#include "core/util/subscription_dates.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/picker_sheet.h"
#include "ui/member/member_sheet_frame.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/flow_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {
// The chips are made in this order and refresh() pairs chip i with entry i, so the array's order
// is also the order on screen. The last value, 9, is the custom period, the one whose end date the
// user picks.
const qint64 memberSubscriptionPeriods[] = {1, 2, 3, 4, 9};
constexpr qint64 memberSubscriptionCustom = 9;

// A limit type outside 1 to 3 gets the unlimited label; 0 is the value the form uses for it.
QString memberSubscriptionLimitLabel(qint64 limitType)
{
    const auto texts = L();
    switch (limitType) {
    case 1: return texts->subscriptionLimitDaily();
    case 2: return texts->subscriptionLimitWeekly();
    case 3: return texts->subscriptionLimitMonthly();
    default: return texts->subscriptionLimitUnlimited();
    }
}

QCoro::Task<void> memberSubscriptionSave(QString memberId, MemberSubscriptionApi::PlanForm form,
                                         std::shared_ptr<bool> accepted)
{
    *accepted = co_await MemberSubscriptionApi::save(std::move(memberId), std::move(form));
}

} // namespace

MemberSubscriptionSheet::MemberSubscriptionSheet(QString memberId, const std::optional<ActiveSubscription> &existing,
                                                 const QDateTime &now)
    : m_memberId(std::move(memberId))
    , m_start(now)
{
    const auto texts = L();
    const bool renewing = existing.has_value();
    // A renewal keeps the id, period and limit but not the old dates: it starts from now like a
    // new plan. Missing values fall back to period 1 and limit 0. The end is computed after this
    // block because it depends on the period.
    if (existing) {
        m_existingId = existing->subscriptionId;
        m_periodType = existing->periodType.value_or(1);
        m_limitType = existing->limitType.value_or(0);
    }
    m_end = SubscriptionDates::periodEnd(m_periodType, m_start);
    m_frame = new MemberSheetFrame(renewing ? texts->subscriptionRenewModify() : texts->subscriptionOpenPlan(),
                                   QStringLiteral("memberSubscriptionSheet"));
    setParent(m_frame);
    QVBoxLayout *column = m_frame->column();

    m_frame->sectionLabel(texts->subscriptionPeriodSectionLabel());
    auto *periods = new QWidget(m_frame);
    auto *periodFlow = new FlowLayout(periods, 8, 8);
    periodFlow->setContentsMargins(0, 0, 0, 0);
    for (qint64 type : memberSubscriptionPeriods) {
        QPushButton *chip = MemberSheetFrame::choiceChip(SubscriptionPeriod::label(type),
                                                         QStringLiteral("memberSubscriptionPeriod%1").arg(type), periods);
        connect(chip, &QPushButton::clicked, this, [this, type] { pickPeriod(type); });
        periodFlow->addWidget(chip);
        m_periodChips.append(chip);
    }
    column->addWidget(periods);

    auto *dates = new QHBoxLayout;
    dates->setSpacing(12);
    m_startField = m_frame->addDateColumn(dates, texts->subscriptionStartDateLabel(), QStringLiteral("memberSubscriptionStart"));
    m_endField = m_frame->addDateColumn(dates, texts->subscriptionEndDateLabel(), QStringLiteral("memberSubscriptionEnd"));
    connect(m_startField, &QPushButton::clicked, this, [this] { pickDate(true); });
    connect(m_endField, &QPushButton::clicked, this, [this] { pickDate(false); });
    column->addLayout(dates);

    m_frame->sectionLabel(texts->subscriptionPriceLabel());
    m_price = m_frame->input(texts->commonOptionalForStats(), true, QStringLiteral("memberSubscriptionPrice"));
    // A price set here skips the number filter, which listens to typing alone.
    if (existing && existing->price)
        m_price->setText(SubscriptionDates::priceText(*existing->price));
    column->addWidget(m_price);

    m_frame->sectionLabel(texts->subscriptionLimitSectionLabel());
    auto *limits = new QWidget(m_frame);
    auto *limitFlow = new FlowLayout(limits, 8, 8);
    limitFlow->setContentsMargins(0, 0, 0, 0);
    // Limit types run from 0 to 3, so a chip's index equals its type; refresh() depends on that to
    // find the selected one.
    for (qint64 type = 0; type <= 3; ++type) {
        QPushButton *chip = MemberSheetFrame::choiceChip(memberSubscriptionLimitLabel(type),
                                                         QStringLiteral("memberSubscriptionLimit%1").arg(type), limits);
        connect(chip, &QPushButton::clicked, this, [this, type] { pickLimit(type); });
        limitFlow->addWidget(chip);
        m_limitChips.append(chip);
    }
    column->addWidget(limits);

    m_countRow = new QWidget(m_frame);
    auto *countLayout = new QHBoxLayout(m_countRow);
    countLayout->setContentsMargins(0, 4, 0, 0);
    countLayout->setSpacing(8);
    m_perPeriod = new QLabel(m_countRow);
    m_perPeriod->setObjectName(QStringLiteral("memberSubscriptionPerPeriod"));
    AppTypography::setRole(m_perPeriod, TextRole::body);
    m_count = m_frame->input(texts->subscriptionCountHint(), true, QStringLiteral("memberSubscriptionCount"));
    m_count->setParent(m_countRow);
    m_count->setFixedWidth(96);
    // A stored count of 0, or none, leaves the field empty so its hint shows.
    if (existing && existing->limitCount.value_or(0) >= 1)
        m_count->setText(QString::number(*existing->limitCount));
    auto *times = new QLabel(texts->recTimesUnit(), m_countRow);
    AppTypography::setRole(times, TextRole::body);
    countLayout->addWidget(m_perPeriod);
    countLayout->addWidget(m_count);
    countLayout->addWidget(times);
    countLayout->addStretch(1);
    column->addWidget(m_countRow);

    m_frame->sectionLabel(texts->commonRemark());
    m_remark = m_frame->input(texts->commonOptional(), false, QStringLiteral("memberSubscriptionRemark"));
    column->addWidget(m_remark);

    QPushButton *confirm = m_frame->confirmButton(renewing ? texts->subscriptionConfirmRenew()
                                                           : texts->subscriptionConfirmOpen(),
                                                  QStringLiteral("memberSubscriptionConfirm"));
    connect(confirm, &QPushButton::clicked, this, [this] { submit(); });
    refresh();
}

QCoro::Task<bool> MemberSubscriptionSheet::open(QWidget *context, QString memberId,
                                                std::optional<ActiveSubscription> existing, QDateTime now)
{
    auto *content = new MemberSubscriptionSheet(std::move(memberId), existing, now);
    auto *sheet = new ModalSheet(context, content->frame());
    sheet->setPlacement(ModalSheet::Placement::bottom);
    connect(content, &MemberSubscriptionSheet::saved, sheet, [sheet] { sheet->finish(true); });
    const std::optional<QVariant> value = co_await sheet->result();
    co_return value.has_value();
}

// Switching to custom keeps the current end as the first suggestion: if a fixed period ended on
// the 9th, custom begins with the 9th. Switching back discards a hand-picked end and computes it
// again.
void MemberSubscriptionSheet::pickPeriod(qint64 periodType)
{
    m_periodType = periodType;
    if (periodType != memberSubscriptionCustom)
        m_end = SubscriptionDates::periodEnd(periodType, m_start);
    refresh();
}

void MemberSubscriptionSheet::pickLimit(qint64 limitType)
{
    m_limitType = limitType;
    refresh();
}

void MemberSubscriptionSheet::refresh()
{
    for (qsizetype i = 0; i < m_periodChips.size(); ++i)
        MemberSheetFrame::setChipSelected(m_periodChips[i], memberSubscriptionPeriods[i] == m_periodType);
    for (qsizetype i = 0; i < m_limitChips.size(); ++i)
        MemberSheetFrame::setChipSelected(m_limitChips[i], i == m_limitType);
    m_startField->setDate(m_start.date());
    m_endField->setDate(m_end.date());
    m_endField->setTappable(m_periodType == memberSubscriptionCustom);
    // With limit 0 the count row is hidden but keeps its text, so choosing a limit again brings it
    // back; submit() ignores the field while the limit is 0.
    m_countRow->setVisible(m_limitType != 0);
    m_perPeriod->setText(L()->subscriptionLimitPerPeriod(SubscriptionLimit::unit(m_limitType)));
    // Hiding the row changes the frame's height, so the size hint is renewed before the sheet fits
    // itself. The constructor's call comes before the frame is placed in a sheet, which the null
    // check allows for.
    m_frame->updateGeometry();
    if (auto *sheet = ModalSheet::current(m_frame))
        sheet->refit();
}

QCoro::Task<void> MemberSubscriptionSheet::pickDate(bool start)
{
    const QPointer<MemberSubscriptionSheet> self(this);
    QDateTime initial = start ? m_start : m_end;
    QString title = start ? L()->subscriptionStartDateLabel() : L()->subscriptionEndDateLabel();
    const QDateTime first(QDate(2020, 1, 1), QTime(0, 0));
    const QDateTime last(QDate(2100, 1, 1), QTime(0, 0));
    const std::optional<QDateTime> picked =
        co_await PickerSheet::showDatePickerSheet(m_frame, std::move(initial), std::move(title), first, last);
    if (!self || !picked)
        co_return;
    // A new start moves the end for a fixed period. With a custom period the end stays, even if it
    // now lies before the start; submit() catches that.
    if (start) {
        m_start = *picked;
        if (m_periodType != memberSubscriptionCustom)
            m_end = SubscriptionDates::periodEnd(m_periodType, m_start);
    } else {
        m_end = *picked;
    }
    refresh();
}

// The date check concerns the custom period, since other ends are computed. With the start at
// 15:30 on the 10th, an end at 00:00 on the 10th is later than 15:30 on the 9th and passes; 00:00
// on the 9th is not and is refused.
QCoro::Task<void> MemberSubscriptionSheet::submit()
{
    if (m_busy)
        co_return;
    const auto texts = L();
    // Picked days are midnights and the start may carry the time the sheet opened at: an end
    // on the start's day passes, one a day earlier does not.
    if (m_periodType == memberSubscriptionCustom && m_end.toMSecsSinceEpoch() <= m_start.toMSecsSinceEpoch() - 86400000) {
        LoadingOverlay::notify(texts->subscriptionDateError());
        co_return;
    }
    MemberSubscriptionApi::PlanForm form;
    form.id = m_existingId;
    form.periodType = m_periodType;
    form.start = m_start.date();
    form.end = m_end.date();
    form.limitType = m_limitType;
    const QString priceText = m_price->text().trimmed();
    if (!priceText.isEmpty()) {
        bool isNumber = false;
        const double price = priceText.toDouble(&isNumber);
        // A lone point passes the input filter but is no price: nothing is sent.
        if (!isNumber) {
            LoadingOverlay::notify(texts->memberFormInvalid());
            co_return;
        }
        form.price = price;
    }
    if (m_limitType != 0) {
        bool whole = false;
        // The number filter lets a point through but toLongLong() accepts whole numbers only: 12
        // gives 12, while 2.5 or an empty field gives 0.
        const qint64 count = m_count->text().trimmed().toLongLong(&whole);
        form.limitCount = whole ? count : 0;
    }
    const QString remark = m_remark->text().trimmed();
    if (!remark.isEmpty())
        form.remark = remark;

    // Raised after the last check, so a rejected form can be corrected and sent again; a second
    // click during the request returns at the top.
    m_busy = true;
    const QPointer<MemberSubscriptionSheet> self(this);
    const bool adding = !form.id;
    auto accepted = std::make_shared<bool>(false);
    PageRequest::Action action = [memberId = m_memberId, form, accepted] {
        return memberSubscriptionSave(memberId, form, accepted);
    };
    co_await PageRequest::request(std::move(action));
    if (*accepted) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showSuccess(adding ? texts->subscriptionOpened() : texts->subscriptionRenewed());
    }
    // The sheet may have been destroyed during the request. The success message came first since
    // it needs just the coroutine's locals, but members are out of reach once the pointer is null.
    if (!self)
        co_return;
    // Cleared before the signal, because saved() finishes the sheet; after a failure it lets the
    // user try again.
    m_busy = false;
    if (*accepted)
        Q_EMIT saved();
}

#include "moc_member_subscription_sheet.cpp"
