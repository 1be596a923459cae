/*
 * Holds the form for one lead and carries its save or delete through to the end. open() builds the
 * editor inside a modal, buildForm() fills the fields from the lead, and formLead() reads them
 * back for save(). Save and delete share one busy flag and end in settle(), which either frees the
 * form or closes the sheet and reloads the list. Both are coroutines that can outlive the editor,
 * so they copy what they need before their first wait and test guarded pointers after it. A save
 * whose answer was lost can also be concluded later through the signals of m_write, which lead to
 * followSettlement().
 */
#include "ui/recruit/recruit_lead_editor.h"

#include "core/bean/recruit/recruit_values.h"
#include "core/http/api_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/service/app_dialog_request.h"
#include "core/service/recruit_api_service.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/recruit/recruit_action_failure.h"
#include "ui/recruit/recruit_lead_list_logic.h"
#include "ui/recruit/recruit_lead_parts.h"
#include "ui/recruit/recruit_toast.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/bar_surface.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The share of the window's height the editor takes as a bottom sheet.
constexpr double recruitLeadEditorSheetShare = 0.65;
} // namespace

// The list and the sheet are not owned and may go away first; they are held as guarded pointers
// and tested before use. The editor itself starts without a parent.
RecruitLeadEditor::RecruitLeadEditor(RecruitLead lead, bool editing, RecruitLeadListLogic *list, ModalSheet *sheet)
    : m_lead(std::move(lead))
    , m_editing(editing)
    , m_list(list)
    , m_sheet(sheet)
{
    setObjectName(QStringLiteral("recruitLeadEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(20, 16, 12, 12);
    auto *title = new QLabel(m_editing ? QStringLiteral("编辑线索") : QStringLiteral("手动添加线索"));
    title->setObjectName(QStringLiteral("recruitLeadEditorTitle"));
    AppTypography::setRole(title, TextRole::dialogTitle, TextTone::primary);
    headRow->addWidget(title);
    // A save whose answer was lost is still being found out about.
    m_confirming = new QLabel(L()->writeConfirming());
    m_confirming->setObjectName(QStringLiteral("recruitLeadEditorConfirming"));
    AppTypography::setRole(m_confirming, TextRole::caption, TextTone::warn);
    // Hidden until showConfirming() finds the form's write unsettled.
    m_confirming->hide();
    headRow->addSpacing(4);
    headRow->addWidget(m_confirming);
    headRow->addStretch(1);
    if (m_editing) {
        // Made only for an existing lead. For a new one m_delete stays null, which is why
        // setBusy() tests it.
        m_delete = new QPushButton(QStringLiteral("删除"));
        m_delete->setObjectName(QStringLiteral("recruitLeadEditorDelete"));
        m_delete->setCursor(Qt::PointingHandCursor);
        AppTheme::setLook(m_delete, Look::dangerTextButton);
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on to its
        // end without a holder.
        connect(m_delete, &QPushButton::clicked, this, [this] { remove(); });
        headRow->addWidget(m_delete);
    }
    layout->addWidget(head);
    auto *divider = new QWidget;
    AppTheme::setLook(divider, Look::divider);
    divider->setFixedHeight(1);
    layout->addWidget(divider);

    // A plain area: the form keeps its left edge in line with the title when the bar shows.
    auto *scroll = new QScrollArea;
    AppTheme::setLook(scroll, Look::clearScroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setObjectName(QStringLiteral("recruit_lead_editor_form"));
    scroll->setWidgetResizable(true);
    // buildForm() also sets the field members, so formLead() and save() depend on this call.
    scroll->setWidget(buildForm());
    layout->addWidget(scroll, 1);

    auto *bar = new BarSurface;
    bar->setObjectName(QStringLiteral("recruit_lead_editor_save_bar"));
    bar->setHairlineAbove(true);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 12, 20, 16);
    m_save = new QPushButton(QStringLiteral("保存"));
    m_save->setObjectName(QStringLiteral("recruitLeadEditorSave"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumHeight(44);
    m_save->setDefault(true);
    AppTheme::setLook(m_save, Look::primaryButton);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    barRow->addWidget(m_save);
    layout->addWidget(bar);

    // These two follow a save beyond the request itself: the first shows or hides the hint in the
    // head, the second reacts once the outcome is known.
    connect(&m_write, &FormWrite::unsettledChanged, this, &RecruitLeadEditor::showConfirming);
    connect(&m_write, &FormWrite::settled, this,
            [this](UnsettledWrites::Outcome outcome, const QString &) { followSettlement(outcome); });
    if (m_sheet)
        m_sheet->followWrite(&m_write);
}

// Builds the fields from top to bottom with the values of m_lead. Only m_referrer can remain null
// afterwards.
QWidget *RecruitLeadEditor::buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);
    using RecruitLeadParts::field;
    using RecruitLeadParts::lineEdit;
    m_name = lineEdit(QStringLiteral("recruitLeadEditorName"), m_lead.name, QStringLiteral("学员或家长姓名"), 32);
    column->addWidget(field(QStringLiteral("姓名 *"), m_name));
    m_phone = lineEdit(QStringLiteral("recruitLeadEditorPhone"), m_lead.phone, QStringLiteral("用于联系家长"), 32);
    // A hint to on-screen keyboards, not a check of the text.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(field(QStringLiteral("手机号"), m_phone));
    auto *pair = new QWidget;
    auto *pairRow = new QHBoxLayout(pair);
    pairRow->setContentsMargins(0, 0, 0, 0);
    pairRow->setSpacing(12);
    m_grade = lineEdit(QStringLiteral("recruitLeadEditorGrade"), m_lead.grade, QStringLiteral("例如：三年级"), 32);
    m_subject = lineEdit(QStringLiteral("recruitLeadEditorSubject"), m_lead.subject, QStringLiteral("例如：钢琴"), 64);
    pairRow->addWidget(field(QStringLiteral("年级"), m_grade), 1);
    pairRow->addWidget(field(QStringLiteral("意向项目"), m_subject), 1);
    column->addWidget(pair);
    m_intended = lineEdit(QStringLiteral("recruitLeadEditorIntended"), m_lead.intendedTime, QStringLiteral("例如：周末上午"), 128);
    column->addWidget(field(QStringLiteral("意向试听时间"), m_intended));
    // A source other than 1 gets an editable referrer. With source 1 the name is a fixed line, or
    // no row at all when it is empty; m_referrer then stays null and formLead() takes the stored
    // name.
    if (m_lead.source != 1) {
        m_referrer = lineEdit(QStringLiteral("recruitLeadEditorReferrer"), m_lead.referrerName, QStringLiteral("选填"), 32);
        column->addWidget(field(QStringLiteral("转介绍人"), m_referrer));
    } else if (!m_lead.referrerName.isEmpty()) {
        // The first scan decides who brought the lead; it is shown, never edited.
        auto *line = new QLabel(QStringLiteral("推广来源：") + m_lead.referrerName + QStringLiteral("（首次扫码归属不可修改）"));
        line->setObjectName(QStringLiteral("recruitLeadEditorReferrerLine"));
        // The name is data, and a label left to itself would render text that looks like markup.
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        AppTypography::setRole(line, TextRole::caption, TextTone::sub);
        column->addWidget(line);
    }
    m_remark = RecruitLeadParts::textArea(QStringLiteral("recruitLeadEditorRemark"), m_lead.remark,
                                          QStringLiteral("记录家长需求等基础信息；每次沟通请新增跟进记录"), 255, 3, 3);
    column->addWidget(field(QStringLiteral("线索备注"), m_remark));
    auto *caption = new QLabel(QStringLiteral("跟进状态"));
    AppTypography::setRole(caption, TextRole::caption, TextTone::sub);
    column->addWidget(caption);
    m_status = new RecruitLeadStatusChips(m_lead.status, true);
    column->addWidget(m_status);
    m_nextFollow = new RecruitLeadFollowDateRow(m_lead.nextFollowDate);
    column->addWidget(m_nextFollow);
    column->addStretch(1);
    return form;
}

// Starts from an empty lead, not from a copy of m_lead: a field that is not set here goes out with
// its default. The id, the activity and the source have no input and are carried over, so a new
// field of the lead has to be added here too.
RecruitLead RecruitLeadEditor::formLead() const
{
    RecruitLead lead;
    lead.id = m_lead.id;
    lead.activityId = m_lead.activityId;
    // Trimmed in the same way as in the check of save(), so a name that passes there is not blank
    // here. The other texts go as typed.
    lead.name = m_name->text().trimmed();
    lead.phone = m_phone->text();
    lead.grade = m_grade->text();
    lead.subject = m_subject->text();
    lead.intendedTime = m_intended->text();
    lead.remark = m_remark->toPlainText();
    lead.referrerName = m_referrer ? m_referrer->text() : m_lead.referrerName;
    lead.status = m_status->chosen();
    lead.nextFollowDate = m_nextFollow->date();
    lead.source = m_lead.source;
    return lead;
}

void RecruitLeadEditor::showConfirming()
{
    // Asks for the state instead of tracking changes, so the hint is right whichever way the write
    // turned.
    m_confirming->setVisible(m_write.unsettled());
}

void RecruitLeadEditor::followSettlement(UnsettledWrites::Outcome outcome)
{
    // Refused or past knowing, the form stays with what was typed; the app's notice says why,
    // and says it was saved when it was.
    if (outcome != UnsettledWrites::Outcome::applied)
        return;
    if (m_sheet)
        m_sheet->finish(true);
    // Started and left to run; nothing here waits for the reload.
    if (m_list)
        m_list->load();
}

// One flag for both actions: a delete cannot start during a save, nor a save during a delete. The
// flag is tested as well as the buttons disabled, because save() and remove() are public and can
// be called without a click.
void RecruitLeadEditor::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setEnabled(!busy);
    if (m_delete)
        m_delete->setEnabled(!busy);
}

// Checks the form, sends it under the key that belongs to its content and leaves the result to
// settle(). Until setBusy(true) nothing has been sent, so the early returns have nothing to undo.
QCoro::Task<void> RecruitLeadEditor::save()
{
    if (m_busy)
        co_return;
    // A name of spaces alone counts as missing.
    if (m_name->text().trimmed().isEmpty()) {
        RecruitToast::plain(QStringLiteral("请填写姓名"));
        m_name->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    RecruitLead lead = formLead();
    // These bytes are the identity of the save, taken before the lead is moved into the request.
    // If the answer for name A was lost, saving A again gives equal bytes and passes the next
    // test; changing the name to B gives other bytes and stops there until the first save is
    // settled.
    const QByteArray content = QJsonDocument(lead.toJson()).toJson(QJsonDocument::Compact);
    if (m_write.unsettledOtherThan(content)) {
        RecruitToast::plain(L()->writeStillConfirming());
        co_return;
    }
    const std::shared_ptr<WriteAction::State> action = m_write.actionFor(content);
    // Copied into the coroutine before the wait. The editor can be closed while the request runs,
    // and its members must not be read after that.
    const bool editing = m_editing;
    const QPointer<RecruitLeadEditor> self(this);
    const QPointer<RecruitLeadListLogic> list = m_list;
    const QPointer<ModalSheet> sheet = m_sheet;
    setBusy(true);
    std::exception_ptr failure;
    {
        // Lives only for this block, so it has ended before settle() runs.
        const FormWrite::Sending sending = m_write.sending();
        try {
            if (editing) {
                // The lambda takes the lead by reference and moves from it; the lead sits in the
                // coroutine's frame, which stays alive across the wait.
                auto call = WriteAction::within(action, [&] { return RecruitApiService::instance().updateLead(std::move(lead)); });
                co_await std::move(call);
            } else {
                auto call = WriteAction::within(action, [&] { return RecruitApiService::instance().addLead(std::move(lead)); });
                co_await std::move(call);
            }
        } catch (...) {
            // Kept for later because C++ does not allow co_await inside a catch handler, and
            // settle() has to be awaited.
            failure = std::current_exception();
        }
    }
    // The toast does not depend on the editor, so it appears even if the form was closed in the
    // meantime.
    if (co_await settle(failure, self, sheet, list))
        RecruitToast::success(QStringLiteral("线索已保存"));
}

// Static, with guarded pointers passed by value, because the editor may be gone when the answer
// arrives. The unknown outcome has to be tested before the plain failure, since it is a failure
// too and would otherwise be reported as a refusal.
QCoro::Task<bool> RecruitLeadEditor::settle(std::exception_ptr failure, QPointer<RecruitLeadEditor> self,
                                            QPointer<ModalSheet> sheet, QPointer<RecruitLeadListLogic> list)
{
    if (failure && ApiException::from(failure)->isOutcomeUnknown()) {
        // It may have been saved: the list shows what the service holds, the form stays as
        // typed, and saving it again is the same write.
        RecruitToast::plain(L()->errorOutcomeUnconfirmed());
        if (self)
            self->setBusy(false);
        if (list)
            co_await list->load();
        co_return false;
    }
    if (failure) {
        RecruitActionFailure::report(failure);
        if (self)
            self->setBusy(false);
        co_return false;
    }
    // The form is not freed here: it stays busy while it closes, so no second request can start.
    // Closing comes before the reload, so the sheet does not wait for the list.
    if (sheet)
        sheet->finish(true);
    if (list)
        co_await list->load();
    co_return true;
}

// Asks first, then deletes. A lead being added has nothing to delete and returns at once.
QCoro::Task<void> RecruitLeadEditor::remove()
{
    if (m_busy || !m_editing)
        co_return;
    AppDialogRequest request;
    request.title = QStringLiteral("删除线索");
    request.content = QStringLiteral("确定删除「") + m_lead.name + QStringLiteral("」吗？");
    request.type = AppDialogType::danger;
    request.cancelText = QStringLiteral("取消");
    request.confirmText = QStringLiteral("删除");
    request.confirmStyle = AppDialogBtn::danger;
    const QPointer<RecruitLeadEditor> self(this);
    const QPointer<RecruitLeadListLogic> list = m_list;
    const QPointer<ModalSheet> sheet = m_sheet;
    QString leadId = m_lead.id;
    // The action's state is shared, so it lasts through the wait even without the editor, and a
    // repeated delete from this form uses the same one.
    const std::shared_ptr<WriteAction::State> action = m_deleteAction.state();
    // Set before the question, not after it, so that a second click cannot open a second dialog.
    setBusy(true);
    const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
    // No answer at all counts as a refusal, and the form is usable again.
    if (!answer || !*answer) {
        if (self)
            self->setBusy(false);
        co_return;
    }
    std::exception_ptr failure;
    try {
        auto sending = WriteAction::within(action, [&] { return RecruitApiService::instance().deleteLead(std::move(leadId)); });
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await settle(failure, self, sheet, list);
}

// Without a lead the list has to exist, since the new lead comes from it.
QCoro::Task<void> RecruitLeadEditor::open(QWidget *context, RecruitLeadListLogic *list, std::optional<RecruitLead> lead)
{
    const bool editing = lead.has_value();
    RecruitLead edited = editing ? std::move(*lead) : list->newLead();
    const bool wide = recruitUseWideLayout(context);
    // Rounded down to whole pixels: a window 801 high gives 520.
    const int sheetHeight = int(context->window()->height() * recruitLeadEditorSheetShare);
    std::function<QWidget *(ModalSheet *)> builder = [edited, editing, list, wide, sheetHeight](ModalSheet *sheet) -> QWidget * {
        auto *editor = new RecruitLeadEditor(edited, editing, list, sheet);
        if (!wide) {
            editor->setObjectName(QStringLiteral("recruit_lead_editor_sheet"));
            // With a fixed height the scroll area takes what the head and the save bar leave, so
            // the bar stays in view however long the form is.
            editor->setFixedHeight(sheetHeight);
        }
        return editor;
    };
    RecruitModalOptions options;
    options.desktopWidth = 640;
    options.desktopMaxHeight = 760;
    options.desktopExpand = true;
    options.mobileBackground = AppThemeColors::current().surface;
    options.mobileTopRadius = 16;
    options.guardsTypedInput = true;
    co_await showRecruitAdaptiveModal(context, std::move(builder), std::move(options));
}
#include "moc_recruit_lead_editor.cpp"
