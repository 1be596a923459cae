/*
 * Shows the follow-up history of one lead and adds records to it. The constructor lays out the
 * input above a scrolling history and starts load(), which fetches the records and has
 * rebuildHistory() draw the spinner, the error, the empty text or the list. save() sends the note
 * with the chosen status and date, then loads the history again instead of inserting the record
 * itself. Both requests may finish after the sheet has closed, so a guarded pointer is tested
 * before members are touched. An unsent note survives closing through the list logic, which keeps
 * it by lead id.
 */
#include "ui/recruit/recruit_lead_follow_sheet.h"

#include "core/bean/recruit/recruit_values.h"
#include "core/eventbus/event_names.h"
#include "core/service/recruit_api_service.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/recruit/recruit_action_failure.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_lead_list_logic.h"
#include "ui/recruit/recruit_lead_parts.h"
#include "ui/recruit/recruit_toast.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The share of the window's height the sheet takes as a bottom sheet.
constexpr double recruitFollowSheetShare = 0.82;

} // namespace

// Both pointers may be null. Without drafts the note starts empty and is not kept; without a sheet
// the close button does nothing.
RecruitLeadFollowSheet::RecruitLeadFollowSheet(RecruitLead lead, ModalSheet *sheet, RecruitLeadListLogic *drafts)
    : m_lead(std::move(lead))
{
    setObjectName(QStringLiteral("recruitLeadFollowSheet"));
    const AppThemeColors &c = AppThemeColors::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *head = new QHBoxLayout;
    auto *title = new ElidedLabel(m_lead.name + QStringLiteral(" · 跟进记录"));
    title->setObjectName(QStringLiteral("recruitFollowTitle"));
    AppTypography::setRole(title, TextRole::dialogTitle, TextTone::primary);
    head->addWidget(title, 1);
    auto *close = new QPushButton;
    close->setObjectName(QStringLiteral("recruitFollowClose"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(QIcon(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("close")), QSize(20, 20), 2.0, c.textSub)));
    close->setFixedSize(36, 36);
    close->setProperty("role", QStringLiteral("text"));
    // The sheet is not owned here and could be gone by the time of a click.
    QPointer<ModalSheet> owner(sheet);
    connect(close, &QPushButton::clicked, this, [owner] {
        if (owner)
            owner->dismiss();
    });
    head->addWidget(close);
    column->addLayout(head);

    auto *hint = RecruitUi::label(QStringLiteral("每次沟通或状态变化单独保存，历史内容不会被后续备注覆盖。"), TextRole::caption, TextTone::sub);
    hint->setWordWrap(true);
    column->addWidget(hint);
    m_note = RecruitLeadParts::textArea(QStringLiteral("recruitFollowNote"), QString(),
                                        QStringLiteral("选填；例如：已电话沟通，家长计划周末带孩子试听"), 255, 2, 4);
    if (drafts) {
        // Filled in before the signal is connected, so restoring a draft does not write it
        // straight back.
        m_note->setPlainText(drafts->followDraft(m_lead.id));
        const QPointer<RecruitLeadListLogic> keeper(drafts);
        connect(m_note, &QPlainTextEdit::textChanged, this, [this, keeper] {
            if (keeper)
                keeper->keepFollowDraft(m_lead.id, m_note->toPlainText());
        });
    }
    column->addWidget(m_note);
    m_status = new RecruitLeadStatusChips(m_lead.status, false);
    column->addWidget(m_status);
    m_nextFollow = new RecruitLeadFollowDateRow(m_lead.nextFollowDate);
    column->addWidget(m_nextFollow);
    m_save = new QPushButton(QStringLiteral("保存本次跟进"));
    m_save->setObjectName(QStringLiteral("recruitFollowSave"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumHeight(44);
    AppTheme::setLook(m_save, Look::primaryButton);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(m_save);

    column->addWidget(RecruitUi::label(QStringLiteral("历史记录"), TextRole::captionStrong, TextTone::primary));
    auto *scroll = ScrollColumn::area();
    scroll->setObjectName(QStringLiteral("recruitFollowHistoryScroll"));
    scroll->setWidgetResizable(true);
    auto *host = new QWidget;
    // Only the layout is remembered; rebuildHistory() empties and refills it while the scroll area
    // and its host stay.
    m_history = new QVBoxLayout(host);
    m_history->setContentsMargins(0, 0, 0, 0);
    m_history->setSpacing(8);
    scroll->setWidget(host);
    column->addWidget(scroll, 1);
    rebuildHistory();
    // Repeats a load that failed, for instance because the user was signed out. load() clears
    // m_error when it starts, so a login during a running load does not start another.
    m_events.on(Events::onLogin, [this](const QVariant &) {
        if (m_error)
            load();
    });
    load();
}

// Each call takes a new number, and only the latest may change the sheet. If load 1 is still
// waiting when a retry starts load 2, the counter stands at 2; the answer to 1 then finds 1
// unequal to 2 and is dropped, and the spinner stays until 2 is done.
QCoro::Task<void> RecruitLeadFollowSheet::load()
{
    const int generation = ++m_generation;
    const QPointer<RecruitLeadFollowSheet> self(this);
    m_loading = true;
    // Cleared before the redraw, and m_loading set, so the spinner takes the place of an earlier
    // retry button at once.
    m_error.reset();
    rebuildHistory();
    std::optional<QList<RecruitLeadFollowRecord>> loaded;
    std::exception_ptr failure;
    try {
        // A copy to move from; m_lead keeps its id for later requests.
        QString leadId = m_lead.id;
        loaded = co_await RecruitApiService::instance().loadLeadFollowRecords(std::move(leadId));
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer has to be tested first, as m_generation belongs to the sheet.
    if (!self || generation != m_generation)
        co_return;
    if (loaded) {
        m_records = std::move(*loaded);
    } else {
        // Records of an earlier load stay in m_records, but rebuildHistory() shows the error ahead
        // of them.
        m_error = RecruitLeadListLogic::failureText(failure);
        RecruitActionFailure::offerSignIn(failure);
    }
    // Has to come before the redraw, which would otherwise show the spinner again.
    m_loading = false;
    rebuildHistory();
}

// The flag stops a second save() and the button shows why. It is held until the history has been
// loaded again, not just until the record is sent.
void RecruitLeadFollowSheet::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("保存中…") : QStringLiteral("保存本次跟进"));
}

QCoro::Task<void> RecruitLeadFollowSheet::save()
{
    if (m_saving)
        co_return;
    const QString note = m_note->toPlainText().trimmed();
    // A record without a note still gets a text: a blank or all-space note with a status labelled
    // X is sent as 状态更新为：X.
    QString content = note.isEmpty() ? QStringLiteral("状态更新为：") + RecruitValues::leadStatusLabel(m_status->chosen()) : note;
    const QPointer<RecruitLeadFollowSheet> self(this);
    setSaving(true);
    std::exception_ptr failure;
    try {
        // Id, status and date are read before the request waits, so a later change to the inputs
        // does not alter this record.
        QString leadId = m_lead.id;
        std::optional<QDateTime> next = m_nextFollow->date();
        co_await RecruitApiService::instance().addLeadFollowRecord(std::move(leadId), std::move(content),
                                                                   m_status->chosen(), std::move(next));
    } catch (...) {
        // Only stored here, since the reload below is awaited and co_await is not allowed in a
        // catch handler.
        failure = std::current_exception();
    }
    if (failure) {
        // The note is left as typed, so the user can send it again.
        RecruitActionFailure::report(failure);
    } else {
        if (self) {
            // Clearing also fires textChanged, which replaces the kept draft with an empty one;
            // otherwise the saved note would come back the next time the sheet opens. The status
            // and the date keep their choice.
            self->m_note->clear();
            // load() handles its own request failures, so a failed reload shows in the history
            // area and the record is still announced as saved.
            co_await self->load();
        }
        RecruitToast::success(QStringLiteral("跟进记录已保存"));
    }
    // Tested anew, because the sheet may have closed during the reload.
    if (self)
        self->setSaving(false);
}

// Draws the history area from m_loading, m_error and m_records, in that order of precedence.
// Change the state first and then call this; it does not watch the members.
void RecruitLeadFollowSheet::rebuildHistory()
{
    // takeAt() returns null once the layout is empty, which ends the loop. Deleting an item does
    // not delete its widget, and the closing stretch has none, hence the test.
    while (QLayoutItem *item = m_history->takeAt(0)) {
        // Deferred because the retry button can be among these widgets: its click runs load(),
        // which gets here while the button is still sending its signal.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (m_loading) {
        auto *spinner = new Spinner(28, 3);
        spinner->setObjectName(QStringLiteral("recruitFollowSpinner"));
        spinner->setColor(AppThemeColors::current().primary);
        m_history->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (m_error) {
        auto *retry = new QPushButton(*m_error + QStringLiteral("，点击重试"));
        retry->setObjectName(QStringLiteral("recruitFollowRetry"));
        retry->setCursor(Qt::PointingHandCursor);
        AppTheme::setLook(retry, Look::textButton);
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        m_history->addWidget(retry, 0, Qt::AlignHCenter);
    } else if (m_records.isEmpty()) {
        auto *empty = RecruitUi::label(QStringLiteral("还没有跟进记录"), TextRole::caption, TextTone::sub);
        empty->setObjectName(QStringLiteral("recruitFollowEmpty"));
        m_history->addWidget(empty, 0, Qt::AlignHCenter);
    } else {
        // The const view keeps the loop from detaching the shared list into a copy.
        for (const RecruitLeadFollowRecord &record : std::as_const(m_records))
            m_history->addWidget(buildRecord(record));
    }
    // Keeps short content at the top instead of spreading it over the height.
    m_history->addStretch(1);
}

QWidget *RecruitLeadFollowSheet::buildRecord(const RecruitLeadFollowRecord &record) const
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("recruitFollowRecord"));
    box->setAttribute(Qt::WA_StyledBackground);
    // Selected by name so that the background does not pass on to the labels inside.
    box->setStyleSheet(QStringLiteral("#recruitFollowRecord { background: %1; border-radius: 10px; }").arg(SheetParts::css(c.surface2)));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    // The record holds its time as milliseconds since 1970 in UTC; the conversion gives local
    // time.
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(record.createDate);
    auto *when = RecruitUi::label(recruitDateText(created, true), TextRole::small, TextTone::sub);
    when->setObjectName(QStringLiteral("recruitFollowRecordTime"));
    top->addWidget(when, 1);
    auto *status = RecruitUi::label(RecruitValues::leadStatusLabel(record.status), TextRole::small, TextTone::accent);
    status->setObjectName(QStringLiteral("recruitFollowRecordStatus"));
    top->addWidget(status);
    column->addLayout(top);
    auto *content = RecruitUi::label(record.content, TextRole::bodySmall, TextTone::primary);
    content->setObjectName(QStringLiteral("recruitFollowRecordContent"));
    content->setWordWrap(true);
    column->addWidget(content);
    // The line is left out when there is no date text to show.
    const QString next = recruitDateText(record.nextFollowDate);
    if (!next.isEmpty()) {
        auto *line = RecruitUi::label(QStringLiteral("下次跟进：") + next, TextRole::small, TextTone::warn);
        line->setObjectName(QStringLiteral("recruitFollowRecordNext"));
        column->addWidget(line);
    }
    return box;
}

// Completes when the modal does. The drafts are captured as a guarded pointer, so if the list
// logic has gone before the builder runs, the sheet simply opens without drafts.
QCoro::Task<void> RecruitLeadFollowSheet::open(QWidget *context, RecruitLead lead, RecruitLeadListLogic *drafts)
{
    const bool wide = recruitUseWideLayout(context);
    // Rounded down: a window 905 high gives 742. Used only in the narrow layout; the wide one
    // takes its size from the options below.
    const int sheetHeight = int(context->window()->height() * recruitFollowSheetShare);
    const QPointer<RecruitLeadListLogic> keeper(drafts);
    std::function<QWidget *(ModalSheet *)> builder = [lead, wide, sheetHeight, keeper](ModalSheet *sheet) -> QWidget * {
        auto *content = new RecruitLeadFollowSheet(lead, sheet, keeper.data());
        if (!wide)
            content->setFixedHeight(sheetHeight);
        return content;
    };
    RecruitModalOptions options;
    options.desktopWidth = 680;
    options.desktopMaxHeight = 760;
    options.desktopExpand = true;
    options.mobileBackground = AppThemeColors::current().surface;
    options.mobileTopRadius = 16;
    co_await showRecruitAdaptiveModal(context, std::move(builder), std::move(options));
}
#include "moc_recruit_lead_follow_sheet.cpp"
