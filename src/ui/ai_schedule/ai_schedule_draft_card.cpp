/*
 * Builds the whole card once, in the constructor, from a draft, its flags and its callbacks. The
 * parts are appended to one vertical column, so the order of the calls there is the order on
 * screen. The draft's status steers every part: a draft status gives controls, a confirmed one
 * gives a result view, and anything else counts as expired. Nothing here updates a widget later,
 * so a changed draft or flag shows only in a newly built card. Controls stay in place but disabled
 * while the card is busy, and taps run the stored callbacks through a shared helper.
 */
#include "ui/ai_schedule/ai_schedule_draft_card.h"

#include "core/ai/ai_member_display.h"
#include "core/l10n/app_localizations.h"
#include "ui/ai_schedule/ai_schedule_card_parts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/spinner.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>

namespace {
using AiScheduleCardParts::infoRow;
using AiDraftGlyph = AiScheduleGlyph::Shape;

// Collects the ids for fast lookup in addUnresolvedSlot. Only ids are compared there, so two
// member objects with the same id count as one student.
QSet<QString> aiDraftCardMemberIds(const QList<AiMemberV2> &members)
{
    QSet<QString> ids;
    for (const AiMemberV2 &member : members)
        ids.insert(member.id());
    return ids;
}
} // namespace

// The draft and callbacks are moved into the members first, so the body and its helpers must read
// m_draft and m_callbacks; the parameters of the same purpose are moved-from by then.
AiScheduleDraftCard::AiScheduleDraftCard(AiScheduleDraftV2 draft, Flags flags, Callbacks callbacks,
                                         QWidget *parent)
    : QFrame(parent)
    , m_draft(std::move(draft))
    , m_flags(flags)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("ai-draft-") + m_draft.draftId());
    AppTheme::setLook(this, Look::card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);

    addHeader(column);
    addFieldRows(column);
    // Unresolved slots are listed whatever the status is. addUnresolvedSlot itself leaves out the
    // controls when the draft can't be edited.
    for (const AiDraftMemberSlotV2 &slot : m_draft.memberSlots())
        if (!slot.isResolved())
            addUnresolvedSlot(column, slot);
    // addDraftCandidates doesn't look at the status, so this test is what keeps its chips off
    // confirmed and expired cards.
    if (isEditable())
        addDraftCandidates(column);

    if (isEditable() && m_callbacks.onChooseMembers) {
        // A slot counts as a student even while unresolved: with no members and one unmatched name
        // the button already offers to edit the students rather than to select the first one.
        const bool hasStudents = !m_draft.members().isEmpty() || !m_draft.memberSlots().isEmpty();
        QPushButton *students = AiScheduleCardParts::textButton(
            AiDraftGlyph::personSearch, hasStudents ? L()->aiEditStudents() : L()->aiSelectStudent(),
            QStringLiteral("ai-select-member"), this);
        // The button is built even when the card is busy and only disabled, so the layout doesn't
        // jump while a request runs.
        students->setEnabled(!isBusy());
        connect(students, &QPushButton::clicked, this,
                [this] { AiScheduleCardParts::call(m_callbacks.onChooseMembers); });
        column->addWidget(students, 0, Qt::AlignLeft);
    }

    // Missing fields and warnings don't depend on the status; they show on a confirmed or expired
    // card too if the draft still carries them. An empty list adds no group at all.
    if (!m_draft.missingFields().isEmpty()) {
        QStringList lines;
        for (const QString &code : m_draft.missingFields())
            lines << missingFieldMessage(code);
        column->addWidget(AiScheduleCardParts::messageGroup(
            QStringLiteral("aiDraftMissing"), L()->aiNeedsConfirmation(), lines,
            AiScheduleCardParts::MessageTone::danger, this));
    }
    if (!m_draft.warnings().isEmpty()) {
        QStringList lines;
        // Warnings bring their own text, unlike the missing fields above, which are codes that
        // must be turned into text first.
        for (const AiDraftWarningV2 &warning : m_draft.warnings())
            lines << warning.message();
        column->addWidget(AiScheduleCardParts::messageGroup(
            QStringLiteral("aiDraftWarnings"), L()->aiWarnings(), lines,
            AiScheduleCardParts::MessageTone::warn, this));
    }
    addFooter(column);
}

// Confirmed and expired drafts both fail this test, so code that must tell them apart has to ask
// isConfirmed() as well, as addFooter does.
bool AiScheduleDraftCard::isEditable() const
{
    return m_draft.status() == AiScheduleDraftV2::statusDraft;
}

bool AiScheduleDraftCard::isConfirmed() const
{
    return m_draft.status() == AiScheduleDraftV2::statusConfirmed;
}

// The deleted flag counts only together with the confirmed status. A deleted card is therefore
// also a confirmed one, and callers that treat the two differently must test for deleted first.
bool AiScheduleDraftCard::isDeleted() const
{
    return isConfirmed() && m_flags.isCreatedLessonDeleted;
}

// The match is exact and case-sensitive: "TITLE" gives the localized text, while "title" would
// come back unchanged. These codes are written differently from the camelCase keys that sourceOf()
// takes.
QString AiScheduleDraftCard::missingFieldMessage(const QString &code)
{
    const auto t = L();
    if (code == QLatin1String("MEMBER"))
        return t->aiSelectStudent();
    if (code == QLatin1String("START_TIME"))
        return t->aiSelectClassTime();
    if (code == QLatin1String("TITLE"))
        return t->aiMissingCourseTitle();
    if (code == QLatin1String("DURATION_MINUTES"))
        return t->aiMissingDuration();
    if (code == QLatin1String("LESSON_HOUR"))
        return t->aiMissingLessonHour();
    return code;
}

// Gives the source to show beside a field, or nullopt for none. A confirmed card gets nullopt for
// every key, and an empty source is turned into nullopt too, so callers need a single test and can
// fall back to another key.
std::optional<QString> AiScheduleDraftCard::sourceOf(const QString &key) const
{
    if (isConfirmed())
        return std::nullopt;
    const QString source = m_draft.fieldSources().value(key);
    if (source.isEmpty())
        return std::nullopt;
    return source;
}

void AiScheduleDraftCard::addHeader(QBoxLayout *column)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto t = L();
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    AiDraftGlyph shape = AiDraftGlyph::checklist;
    QColor ink = c.primary;
    QString title = t->aiDraftPreview();
    // Deleted has to be tested before confirmed, because a deleted card passes both tests; in the
    // other order the bin and its title would never appear.
    if (isDeleted()) {
        shape = AiDraftGlyph::bin;
        ink = c.textMute;
        title = t->commonDeleted();
    } else if (isConfirmed()) {
        shape = AiDraftGlyph::taskDone;
        ink = c.success;
        title = t->aiDraftCreated();
    }
    row->addWidget(new AiScheduleGlyph::View(shape, ink, 20, this));
    auto *titleText = new QLabel(title, this);
    // The name follows the confirmed status alone, so a card whose lesson was deleted keeps
    // "ai-draft-created" although its title reads differently.
    titleText->setObjectName(isConfirmed() ? QStringLiteral("ai-draft-created")
                                           : QStringLiteral("aiDraftTitle"));
    AppTypography::setRole(titleText, TextRole::bodyBold, TextTone::primary);
    // The stretch gives the title all the spare width, which pushes the spinner or the detail
    // button to the right edge.
    row->addWidget(titleText, 1);
    // The spinner and the detail button share one place, and the spinner wins. It stands for a
    // running edit only; a running confirmation shows on the confirm button in the footer. The
    // button further needs a confirmed draft, a lesson that still exists and a callback.
    if (m_flags.isUpdating) {
        auto *ring = new Spinner(18, 2, this);
        ring->setObjectName(QStringLiteral("aiDraftProgress"));
        ring->setColor(c.primary);
        row->addWidget(ring);
    } else if (isConfirmed() && !isDeleted() && m_callbacks.onViewCreatedLesson) {
        auto *detail = new QPushButton(t->posterLessonDetail(), this);
        detail->setObjectName(QStringLiteral("ai-view-created-lesson"));
        AppTheme::setLook(detail, Look::textButton);
        AppTypography::setRole(detail, TextRole::captionStrong);
        detail->setCursor(Qt::PointingHandCursor);
        connect(detail, &QPushButton::clicked, this,
                [this] { AiScheduleCardParts::call(m_callbacks.onViewCreatedLesson); });
        row->addWidget(detail);
    }
    column->addLayout(row);
}

void AiScheduleDraftCard::addFieldRows(QBoxLayout *column)
{
    const auto t = L();
    const QList<AiMemberV2> members = m_draft.members();
    QStringList names;
    // The full list goes in with each member, so that a label can take the other members into
    // account.
    for (const AiMemberV2 &member : members)
        names << aiMemberDisplayLabel(member, members);
    // The source may be stored under the plural or the singular key; the plural one is preferred.
    // On a confirmed card both calls give nullopt and the row shows no source.
    std::optional<QString> studentSource = sourceOf(QStringLiteral("memberIds"));
    if (!studentSource)
        studentSource = sourceOf(QStringLiteral("memberId"));
    column->addWidget(infoRow(QStringLiteral("aiDraftStudentsRow"), t->navMember(),
                              names.isEmpty() ? QStringLiteral("-") : names.join(u'、'),
                              studentSource, this));
    column->addWidget(infoRow(QStringLiteral("aiDraftCourseRow"), t->aiFieldCourse(), m_draft.title(),
                              sourceOf(QStringLiteral("title")), this));
    column->addWidget(infoRow(QStringLiteral("aiDraftTimeRow"), t->excelHeaderTime(),
                              AiScheduleCardParts::startText(m_draft.startTime()),
                              sourceOf(QStringLiteral("startTime")), this));
    const std::optional<qint64> duration = m_draft.durationMinutes();
    column->addWidget(infoRow(QStringLiteral("aiDraftDurationRow"), t->aiFieldDuration(),
                              duration ? t->aiMinutesValue(int(*duration)) : QStringLiteral("-"),
                              sourceOf(QStringLiteral("durationMinutes")), this));
    QString hours = QStringLiteral("-");
    // The reference may bind to a temporary; its life then lasts to the end of the if statement,
    // so reading lessonHour inside the block is valid.
    if (const std::optional<QString> &lessonHour = m_draft.lessonHour()) {
        // The two counts are tested one by one, not added up. One member and one slot still reads
        // as a single student, while one member and two slots gives the per-student text. The
        // draft editor picks its label with the same test, so change both together.
        const bool single = members.size() <= 1 && m_draft.memberSlots().size() <= 1;
        hours = single ? t->aiLessonHourValue(*lessonHour) : t->aiLessonHourPerStudent(*lessonHour);
    }
    column->addWidget(infoRow(QStringLiteral("aiDraftLessonHourRow"), t->aiFieldLessonHour(), hours,
                              sourceOf(QStringLiteral("lessonHour")), this));
    const std::optional<qint64> reminder = m_draft.reminderMinutes();
    // Before confirmation an unset reminder is shown as none, so the user sees the choice that
    // will be made. Once confirmed, the row is dropped instead.
    if (!isConfirmed() || reminder)
        column->addWidget(infoRow(QStringLiteral("aiDraftReminderRow"), t->aiFieldReminder(),
                                  reminder ? t->aiMinutesBefore(int(*reminder)) : t->commonNone(),
                                  sourceOf(QStringLiteral("reminderMinutes")), this));
    // A name of spaces only counts as empty. The row is passed nullopt because no source is looked
    // up for it.
    if (!isConfirmed() && !m_draft.scheduleName().trimmed().isEmpty())
        column->addWidget(infoRow(QStringLiteral("aiDraftScheduleRow"), t->aiFieldSchedule(),
                                  m_draft.scheduleName(), std::nullopt, this));
}

void AiScheduleDraftCard::addUnresolvedSlot(QBoxLayout *column, const AiDraftMemberSlotV2 &slot)
{
    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("ai-member-slot-") + slot.slotId());
    auto *inner = new QVBoxLayout(block);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(6);
    QLabel *name = AiScheduleCardParts::plainLabel(L()->aiUnresolvedStudent(slot.inputName()), block);
    name->setObjectName(QStringLiteral("aiSlotName"));
    AppTypography::setRole(name, TextRole::smallBold, TextTone::danger);
    inner->addWidget(name);
    column->addWidget(block);
    // The name above stays visible on every card; from here on there are only controls, which a
    // confirmed or expired draft must not offer.
    if (!isEditable())
        return;

    // Students already in the draft are left out, so one person can't be picked twice. With
    // candidates A and B and A already a member, only B gets a chip; if nobody remains, the chip
    // area isn't built.
    const QSet<QString> taken = aiDraftCardMemberIds(m_draft.members());
    QList<AiMemberV2> remaining;
    for (const AiMemberV2 &candidate : slot.memberCandidates())
        if (!taken.contains(candidate.id()))
            remaining << candidate;
    if (!remaining.isEmpty()) {
        auto *chips = new QWidget(block);
        auto *flow = new FlowLayout(chips, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        // An empty slot id leaves the chips visible but disabled, as does a missing callback or a
        // busy card.
        const bool enabled = !isBusy() && m_callbacks.onChooseSlotCandidate && !slot.slotId().isEmpty();
        for (const AiMemberV2 &candidate : remaining) {
            auto *chip = new AiCandidateChip(aiMemberDisplayLabel(candidate, remaining), false, chips);
            // The two-argument arg() fills both places in one pass, so a "%2" inside a slot id
            // would not be replaced by the candidate id.
            chip->setObjectName(QStringLiteral("ai-member-candidate-%1-%2").arg(slot.slotId(), candidate.id()));
            chip->setEnabled(enabled);
            // Both are captured by value: candidate refers into a list local to this method and
            // slot is only a reference parameter, while the tap comes long after the method has
            // returned.
            connect(chip, &QAbstractButton::clicked, this, [this, slot, candidate] {
                AiScheduleCardParts::call(m_callbacks.onChooseSlotCandidate, slot, candidate);
            });
            flow->addWidget(chip);
        }
        inner->addWidget(chips);
    }
    // This button doesn't depend on the candidates, so a slot with no one left to suggest can
    // still be filled. Without its callback it is hidden, whereas the chips are only disabled.
    if (m_callbacks.onChooseSlotMember) {
        QPushButton *pick = AiScheduleCardParts::textButton(
            AiDraftGlyph::personSearch, L()->aiSelectStudent(),
            QStringLiteral("ai-select-member-slot-") + slot.slotId(), block);
        pick->setEnabled(!isBusy() && !slot.slotId().isEmpty());
        connect(pick, &QPushButton::clicked, this,
                [this, slot] { AiScheduleCardParts::call(m_callbacks.onChooseSlotMember, slot); });
        inner->addWidget(pick, 0, Qt::AlignLeft);
    }
}

void AiScheduleDraftCard::addDraftCandidates(QBoxLayout *column)
{
    const QList<AiMemberV2> &candidates = m_draft.memberCandidates();
    // Draft-wide candidates are for drafts without any slots. As soon as one slot exists, even a
    // resolved one, choosing happens per slot and this list is skipped.
    if (!m_draft.memberSlots().isEmpty() || candidates.isEmpty())
        return;
    auto *caption = new QLabel(L()->aiSelectStudent(), this);
    caption->setObjectName(QStringLiteral("aiDraftCandidatesCaption"));
    AppTypography::setRole(caption, TextRole::smallBold, TextTone::danger);
    column->addWidget(caption);
    auto *chips = new QWidget(this);
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    const bool enabled = !isBusy() && bool(m_callbacks.onChooseCandidate);
    for (const AiMemberV2 &candidate : candidates) {
        auto *chip = new AiCandidateChip(aiMemberDisplayLabel(candidate, candidates), true, chips);
        chip->setObjectName(QStringLiteral("ai-member-candidate-") + candidate.id());
        chip->setEnabled(enabled);
        connect(chip, &QAbstractButton::clicked, this,
                [this, candidate] { AiScheduleCardParts::call(m_callbacks.onChooseCandidate, candidate); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
}

void AiScheduleDraftCard::addFooter(QBoxLayout *column)
{
    const auto t = L();
    if (isConfirmed())
        return;
    // Every status other than draft and confirmed lands here and is shown as expired, including
    // one this code doesn't know. Such a card offers a retry at most, never confirm or adjust.
    if (!isEditable()) {
        QLabel *expired = AiScheduleCardParts::plainLabel(t->aiDraftExpired(), this);
        expired->setObjectName(QStringLiteral("aiDraftExpired"));
        AppTypography::setRole(expired, TextRole::small, TextTone::danger);
        column->addWidget(expired);
        if (m_callbacks.onRetry) {
            QPushButton *retry = AiScheduleCardParts::textButton(
                AiDraftGlyph::refresh, t->commonRetry(), QStringLiteral("ai-retry-draft"), this);
            retry->setEnabled(!isBusy());
            connect(retry, &QPushButton::clicked, this, [this] { AiScheduleCardParts::call(m_callbacks.onRetry); });
            column->addWidget(retry, 0, Qt::AlignLeft);
        }
        return;
    }

    // One value drives the status text, its colour and the confirm button, so the three can't
    // contradict each other.
    const bool ready = m_draft.canConfirm();
    QLabel *status = AiScheduleCardParts::plainLabel(ready ? t->aiDraftReady() : t->aiDraftNeedsEdit(), this);
    status->setObjectName(QStringLiteral("aiDraftStatus"));
    AppTypography::setRole(status, TextRole::smallStrong, ready ? TextTone::success : TextTone::danger);
    column->addWidget(status);

    // The unconfirmed text goes first: when both flags are set, it is shown rather than the
    // creating text.
    auto *confirm = new AiBusyButton(m_flags.isUnconfirmed ? t->writeConfirming()
                                     : m_flags.isConfirming ? t->aiScheduleCreating()
                                                            : t->aiScheduleReviewAndCreate(),
                                     this);
    confirm->setObjectName(QStringLiteral("ai-confirm-draft"));
    confirm->setGlyph(AiDraftGlyph::check);
    // A running edit disables this button through isBusy() but doesn't make it spin, since the
    // header already has a spinner for that.
    confirm->setBusy(m_flags.isConfirming || m_flags.isUnconfirmed);
    confirm->setEnabled(ready && !isBusy() && m_callbacks.onConfirm);
    connect(confirm, &QPushButton::clicked, this, [this] { AiScheduleCardParts::call(m_callbacks.onConfirm); });
    column->addWidget(confirm);

    QPushButton *adjust = AiScheduleCardParts::textButton(AiDraftGlyph::pencil, t->aiChatAdjustDraft(),
                                                          QStringLiteral("ai-adjust-draft"), this);
    // Adjusting doesn't ask for a ready draft, because an incomplete one is just what the user
    // needs to edit.
    adjust->setEnabled(!isBusy() && m_callbacks.onEdit);
    connect(adjust, &QPushButton::clicked, this, [this] { AiScheduleCardParts::call(m_callbacks.onEdit); });
    column->addWidget(adjust, 0, Qt::AlignHCenter);
}
#include "moc_ai_schedule_draft_card.cpp"
