/*
 * Shows a draft's students as tick boxes and hands the resulting list of ids to a save callback.
 * The constructor fills the selection from the draft and builds the rows; each toggle changes the
 * selection or the set of removed names and then calls refresh(), which decides whether the save
 * button is enabled. m_selectedIds is what gets saved, and the boxes only mirror it. save() runs
 * as a coroutine, holds the controls while the callback works and copes with the picker being
 * deleted meanwhile.
 */
#include "ui/ai_schedule/ai_schedule_member_picker.h"

#include "core/ai/ai_member_display.h"
#include "core/l10n/app_localizations.h"
#include "ui/ai_schedule/ai_schedule_card_parts.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/sheet_parts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace {
constexpr int aiMemberPickerRowHeight = 40;

QCheckBox *aiMemberPickerBox(const QString &text, const QString &name, TextTone tone, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setMinimumHeight(aiMemberPickerRowHeight);
    box->setCursor(Qt::PointingHandCursor);
    AppTypography::setRole(box, TextRole::caption, tone);
    return box;
}
} // namespace

AiScheduleMemberPicker::AiScheduleMemberPicker(AiScheduleDraftV2 draft, QList<AiMemberV2> selectableMembers,
                                               Save onSave, QWidget *parent)
    : DialogCard(QStringLiteral("ai-member-picker"), 480, parent)
    , m_draft(std::move(draft))
    , m_members(std::move(selectableMembers))
    , m_onSave(std::move(onSave))
    , m_scroll(new QScrollArea(this))
{
    const auto t = L();
    // Keeps the draft's order and drops repeated ids. An id that has no row among the selectable
    // members stays selected as well.
    for (const AiMemberV2 &member : m_draft.members())
        if (!m_selectedIds.contains(member.id()))
            m_selectedIds << member.id();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(10);
    column->addWidget(SheetParts::handle(this), 0, Qt::AlignHCenter);
    auto *title = new QLabel(t->aiEditStudents(), this);
    title->setObjectName(QStringLiteral("aiMemberPickerTitle"));
    AppTypography::setRole(title, TextRole::alertTitle, TextTone::primary);
    column->addWidget(title);
    QLabel *hint = AiScheduleCardParts::plainLabel(t->aiMemberListReplacementHint(), this);
    hint->setObjectName(QStringLiteral("aiMemberPickerHint"));
    AppTypography::setRole(hint, TextRole::small, TextTone::sub);
    column->addWidget(hint);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(2, 0, 2, 0);
    rows->setSpacing(0);
    // Unmatched names come before the students, because each of them must be ticked before saving
    // is allowed.
    for (const AiDraftMemberSlotV2 &slot : m_draft.memberSlots()) {
        if (slot.isResolved())
            continue;
        const QString slotId = slot.slotId();
        m_unresolvedSlotIds << slotId;
        QCheckBox *box = aiMemberPickerBox(t->aiRemoveUnresolvedStudent(slot.inputName()),
                                           QStringLiteral("ai-remove-unresolved-") + slotId,
                                           TextTone::danger, list);
        // Here a tick means removal, the opposite of the student rows below.
        connect(box, &QCheckBox::toggled, this, [this, slotId](bool ticked) {
            if (ticked)
                m_removedSlotIds.insert(slotId);
            else
                m_removedSlotIds.remove(slotId);
            refresh();
        });
        m_boxes << box;
        rows->addWidget(box);
    }
    for (const AiMemberV2 &member : m_members) {
        const QString id = member.id();
        QCheckBox *box = aiMemberPickerBox(aiMemberDisplayLabel(member, m_members),
                                           QStringLiteral("ai-member-option-") + id, TextTone::primary, list);
        // Set before the connection is made. Otherwise the handler would run for each preselected
        // student, and refresh() would use m_saveButton before it exists.
        box->setChecked(m_selectedIds.contains(id));
        connect(box, &QCheckBox::toggled, this, [this, id](bool ticked) {
            // Ticking again moves an id to the end: from A, B, C, clearing and ticking A gives B,
            // C, A.
            m_selectedIds.removeAll(id);
            if (ticked)
                m_selectedIds << id;
            refresh();
        });
        m_boxes << box;
        rows->addWidget(box);
    }
    rows->addStretch(1);
    m_scroll->setObjectName(QStringLiteral("aiMemberPickerList"));
    m_scroll->setWidget(list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AppTheme::setLook(m_scroll, Look::clearScroll);
    // Starts at the full height of the rows; setMaximumCardHeight() shrinks it when the window is
    // low.
    m_scroll->setFixedHeight(list->sizeHint().height());
    column->addWidget(m_scroll);

    m_saveButton = new QPushButton(t->commonSave(), this);
    m_saveButton->setObjectName(QStringLiteral("ai-save-members"));
    m_saveButton->setMinimumHeight(44);
    m_saveButton->setDefault(true);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(m_saveButton, Look::primaryButton);
    AppTypography::setRole(m_saveButton, TextRole::bodyStrong);
    column->addSpacing(4);
    column->addWidget(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    // The first refresh has to wait until the save button is made, as it sets that button's state.
    refresh();
}

ModalSheet *AiScheduleMemberPicker::open(QWidget *context, AiScheduleDraftV2 draft,
                                         QList<AiMemberV2> selectableMembers, Save onSave)
{
    auto *picker = new AiScheduleMemberPicker(std::move(draft), std::move(selectableMembers), std::move(onSave));
    // Without a context there is no window to measure, so the list keeps its full height.
    if (QWidget *window = context ? context->window() : nullptr)
        picker->setMaximumCardHeight(window->height() * 8 / 10);
    return new ModalSheet(context, picker);
}

void AiScheduleMemberPicker::setMaximumCardHeight(int height)
{
    const int listHeight = m_scroll->widget()->sizeHint().height();
    // What the card needs besides the list. With a hint of 700 and a list of 400 this is 300, so a
    // limit of 600 leaves 300 for the list. The list is not made lower than two rows, 80 pixels.
    const int others = sizeHint().height() - m_scroll->height();
    m_scroll->setFixedHeight(qBound(aiMemberPickerRowHeight * 2, height - others, listHeight));
}

bool AiScheduleMemberPicker::canSave() const
{
    if (m_saving || m_selectedIds.isEmpty())
        return false;
    // One unmatched name left unticked is enough to block saving.
    for (const QString &slotId : m_unresolvedSlotIds)
        if (!m_removedSlotIds.contains(slotId))
            return false;
    return true;
}

void AiScheduleMemberPicker::refresh()
{
    // The boxes are held during a save so that the ticks on screen keep matching the ids handed
    // over.
    for (QCheckBox *box : std::as_const(m_boxes))
        box->setEnabled(!m_saving);
    m_saveButton->setEnabled(canSave());
}

QCoro::Task<void> AiScheduleMemberPicker::save()
{
    // Checked again here because save() is public and can be called without the button; a second
    // call during a save does nothing.
    if (m_saving || m_selectedIds.isEmpty())
        co_return;
    // The callback may close the sheet, so the picker can be gone when the coroutine resumes.
    QPointer<AiScheduleMemberPicker> self(this);
    m_saving = true;
    refresh();
    std::exception_ptr failure;
    try {
        // The copy lives in the coroutine's frame, so the callback and its captures survive even
        // if the picker is deleted during the wait.
        const Save saver = m_onSave;
        QStringList ids = m_selectedIds;
        if (saver)
            co_await saver(std::move(ids));
    } catch (...) {
        // Kept until the controls are released below; rethrowing at once would leave the picker
        // stuck in its saving state.
        failure = std::current_exception();
    }
    if (self) {
        m_saving = false;
        refresh();
    }
    if (failure)
        std::rethrow_exception(failure);
}
#include "moc_ai_schedule_member_picker.cpp"
