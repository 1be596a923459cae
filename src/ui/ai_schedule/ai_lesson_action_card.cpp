/*
 * Builds the card that shows one proposed lesson action and lets the user confirm or retry it. The
 * constructor lays everything out in one pass: a header, the rows shared by the actions, then a
 * part chosen by status, which is confirmed, pending or, for anything else, expired. Small
 * predicates and label helpers read m_action and decide which rows, notes and button texts appear.
 * The widgets are not updated after construction, so a new status or progress needs a new card.
 * Clicks only run the stored callbacks.
 */
#include "ui/ai_schedule/ai_lesson_action_card.h"

#include "core/l10n/app_localizations.h"
#include "ui/ai_schedule/ai_schedule_card_parts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/spinner.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
using AiActionGlyph = AiScheduleGlyph::Shape;

// The notice's box: the primary's soft tint.
class AiActionNoticeBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The tint is looked up on each paint, so the box keeps no colour of its own.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppThemeColors::of(this).primarySoft);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};
} // namespace

// Both kinds of progress count as confirming, which adds the header's spinner and locks the
// buttons. The header and the body both test isConfirmed() before isPending(), so they agree on
// the state the card shows.
AiLessonActionCard::AiLessonActionCard(AiLessonActionV2 action, Progress progress,
                                       Callbacks callbacks, QWidget *parent)
    : QFrame(parent)
    , m_action(std::move(action))
    , m_progress(progress)
    , m_isConfirming(progress != Progress::idle)
    , m_callbacks(std::move(callbacks))
{
    // Reads m_action because the action parameter has already been moved from in the initializer
    // list.
    setObjectName(QStringLiteral("ai-lesson-action-") + m_action.actionId());
    AppTheme::setLook(this, Look::card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    const auto t = L();

    addHeader(column);
    addRow(column, QStringLiteral("aiActionCourseRow"), t->aiFieldCourse(), m_action.title());
    // A missing member gives an empty string, which infoRow() shows as a dash, so the row is there
    // either way.
    addRow(column, QStringLiteral("aiActionStudentRow"), t->navMember(),
           m_action.member() ? m_action.member()->name() : QString());
    addRow(column, QStringLiteral("aiActionTimeRow"), t->excelHeaderTime(),
           AiScheduleCardParts::startText(m_action.startTime()));
    if (m_action.isReschedule())
        addRow(column, QStringLiteral("aiActionProposedTimeRow"), t->aiLessonActionProposedTime(),
               AiScheduleCardParts::startText(m_action.proposedStartTime()));

    // Once confirmed, only a completion adds details. A cancelled lesson is told by the header's
    // title alone, a moved one by the title and the proposed time row above.
    if (isConfirmed()) {
        if (m_action.isCompletion()) {
            addRow(column, QStringLiteral("aiActionAttendanceRow"), t->aiLessonActionAttendance(),
                   memberStateLabel(m_action.proposedMemberState()));
            if (showsReason())
                addRow(column, QStringLiteral("aiActionReasonRow"), t->aiLessonActionReason(),
                       m_action.proposedReason());
            addBillingNote(column);
        }
    } else if (isPending()) {
        addPending(column);
    } else {
        // Any status that is neither confirmed nor pending lands here, so an unknown one shows as
        // expired and gets no confirm button.
        QLabel *expired = AiScheduleCardParts::plainLabel(t->aiLessonActionExpired(), this);
        expired->setObjectName(QStringLiteral("aiActionExpired"));
        AppTypography::setRole(expired, TextRole::small, TextTone::danger);
        column->addWidget(expired);
        if (m_callbacks.onRetry) {
            QPushButton *retry = AiScheduleCardParts::textButton(
                AiActionGlyph::refresh, t->aiLessonActionRetry(), QStringLiteral("ai-retry-lesson-action"), this);
            retry->setEnabled(!m_isConfirming);
            // The lambda reads m_callbacks through this at click time. The card is also the
            // connection's context, so the connection ends with it.
            connect(retry, &QPushButton::clicked, this, [this] { AiScheduleCardParts::call(m_callbacks.onRetry); });
            column->addWidget(retry, 0, Qt::AlignLeft);
        }
    }
}

bool AiLessonActionCard::isConfirmed() const
{
    return m_action.status() == AiLessonActionV2::statusConfirmed;
}

bool AiLessonActionCard::isPending() const
{
    return m_action.status() == AiLessonActionV2::statusPending;
}

// Leave is unsigned attendance (0) whose reason, once trimmed, is exactly this literal. The text
// is compared as data and does not follow the interface language, so a longer reason that merely
// contains it does not count.
bool AiLessonActionCard::isLeave() const
{
    return m_action.proposedMemberState() == 0
           && m_action.proposedReason().trimmed() == QStringLiteral("请假");
}

// A reason is shown only for a completion that does not sign the member in. With state 1 the row
// is left out even if a reason came along, and a reason of blanks counts as none.
bool AiLessonActionCard::showsReason() const
{
    return m_action.isCompletion() && m_action.proposedMemberState() != 1
           && !m_action.proposedReason().trimmed().isEmpty();
}

// The kind of action is tested before the attendance, so a cancel or a move gets its own notice
// whatever member state it carries. Unsigned attendance with a reason other than leave matches
// nothing and returns an empty string, on which addPending() leaves the box out.
QString AiLessonActionCard::notice() const
{
    const auto t = L();
    if (m_action.isCancel())
        return t->aiLessonActionCancelReady();
    if (m_action.isReschedule())
        return t->aiLessonActionRescheduleReady();
    if (m_action.proposedMemberState() == 1)
        return t->aiLessonActionSignedReady();
    if (isLeave())
        return t->aiLessonActionReady();
    return {};
}

// Only a completion touches billing. State 1 gives the course billing note and leave the
// no-deduction note; state 0 with some other reason gives an empty string, and addBillingNote()
// then adds nothing.
QString AiLessonActionCard::billingNote() const
{
    if (!m_action.isCompletion())
        return {};
    if (m_action.proposedMemberState() == 1)
        return L()->aiLessonActionCourseBilling();
    if (isLeave())
        return L()->aiLessonActionNoDeduction();
    return {};
}

// An absent state equals neither 1 nor 0, so it falls through to the dash, as does any other
// number.
QString AiLessonActionCard::lessonStateLabel(std::optional<qint64> state)
{
    if (state == 1)
        return L()->statDone();
    if (state == 0)
        return QStringLiteral("未完成");
    return QStringLiteral("-");
}

QString AiLessonActionCard::memberStateLabel(std::optional<qint64> state)
{
    if (state == 1)
        return L()->statSigned();
    if (state == 0)
        return L()->statUnsigned();
    return QStringLiteral("-");
}

// The values start out as the expired look and are overwritten for a confirmed or pending action.
// The title's object name changes with the state too, so code that finds the title by name must
// know which state it expects.
void AiLessonActionCard::addHeader(QBoxLayout *column)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto t = L();
    AiActionGlyph shape = AiActionGlyph::timerOff;
    QColor ink = c.danger;
    QString title = t->aiLessonActionExpired();
    QString name = QStringLiteral("aiActionTitle");
    if (isConfirmed()) {
        shape = AiActionGlyph::taskDone;
        ink = c.success;
        title = m_action.isCancel()       ? t->aiLessonActionCanceled()
                : m_action.isReschedule() ? t->aiLessonActionRescheduled()
                                          : t->statDone();
        name = QStringLiteral("ai-lesson-action-confirmed");
    } else if (isPending()) {
        shape = AiActionGlyph::checklist;
        ink = c.primary;
        title = m_action.isCancel()       ? t->aiLessonActionCancelPreview()
                : m_action.isReschedule() ? t->aiLessonActionReschedulePreview()
                                          : t->aiLessonActionPreview();
        name = QStringLiteral("ai-lesson-action");
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // Top alignment keeps the glyph on the first line when the title wraps.
    row->addWidget(new AiScheduleGlyph::View(shape, ink, 20, this), 0, Qt::AlignTop);
    QLabel *titleText = AiScheduleCardParts::plainLabel(title, this);
    titleText->setObjectName(name);
    AppTypography::setRole(titleText, TextRole::bodyBold, TextTone::primary);
    // The stretch gives the title the spare width, which pushes the spinner to the right edge.
    row->addWidget(titleText, 1);
    if (m_isConfirming) {
        auto *ring = new Spinner(18, 2, this);
        ring->setObjectName(QStringLiteral("aiActionProgress"));
        ring->setColor(c.primary);
        row->addWidget(ring, 0, Qt::AlignTop);
    }
    column->addLayout(row);
}

void AiLessonActionCard::addRow(QBoxLayout *column, const QString &name, const QString &label,
                                const QString &value)
{
    // The empty source means these rows carry no source badge.
    column->addWidget(AiScheduleCardParts::infoRow(name, label, value, std::nullopt, this));
}

void AiLessonActionCard::addBillingNote(QBoxLayout *column)
{
    const QString note = billingNote();
    // Adding an empty label would still cost the column's spacing, so nothing is added at all.
    if (note.isEmpty())
        return;
    QLabel *text = AiScheduleCardParts::plainLabel(note, this);
    text->setObjectName(QStringLiteral("aiActionBilling"));
    AppTypography::setRole(text, TextRole::smallBold, TextTone::accentInk);
    column->addWidget(text);
}

// Builds the preview of an action still waiting for its answer: for a completion the state and
// attendance rows, then the notice and billing note where there is one, and last the confirm
// button.
void AiLessonActionCard::addPending(QBoxLayout *column)
{
    const auto t = L();
    if (m_action.isCompletion()) {
        addRow(column, QStringLiteral("aiActionCurrentRow"), t->aiLessonActionCurrentState(),
               memberStateLabel(m_action.currentMemberState()));
        addRow(column, QStringLiteral("aiActionProposedRow"), t->aiLessonActionProposedState(),
               lessonStateLabel(m_action.proposedLessonState()));
        addRow(column, QStringLiteral("aiActionAttendanceRow"), t->aiLessonActionAttendance(),
               memberStateLabel(m_action.proposedMemberState()));
        if (showsReason())
            addRow(column, QStringLiteral("aiActionReasonRow"), t->aiLessonActionReason(),
                   m_action.proposedReason());
    }
    if (const QString text = notice(); !text.isEmpty()) {
        auto *box = new AiActionNoticeBox(this);
        box->setObjectName(QStringLiteral("aiActionNoticeBox"));
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 10, 12, 10);
        QLabel *label = AiScheduleCardParts::plainLabel(text, box);
        label->setObjectName(QStringLiteral("aiActionNotice"));
        AppTypography::setRole(label, TextRole::small, TextTone::accentInk);
        inner->addWidget(label);
        column->addWidget(box);
    }
    addBillingNote(column);

    const bool cancel = m_action.isCancel();
    const bool reschedule = m_action.isReschedule();
    const QString idle = cancel       ? t->aiLessonActionCancelConfirm()
                         : reschedule ? t->aiLessonActionRescheduleConfirm()
                                      : t->aiLessonActionConfirm();
    // A lost answer takes precedence over the kind of action: with Progress::unconfirmed a cancel
    // shows the general confirming text, not the cancelling one.
    const QString working = m_progress == Progress::unconfirmed ? t->writeConfirming()
                            : cancel                             ? t->aiLessonActionCancelConfirming()
                            : reschedule                         ? t->aiLessonActionRescheduleConfirming()
                                                                 : t->aiLessonActionConfirming();
    auto *confirm = new AiBusyButton(m_isConfirming ? working : idle, this);
    confirm->setObjectName(QStringLiteral("ai-confirm-lesson-action"));
    confirm->setGlyph(AiActionGlyph::check);
    confirm->setBusy(m_isConfirming);
    // Three conditions must hold: the action itself allows it, no confirmation is running, and
    // there is a callback to run. The busy ring alone would not stop a second click; the disabled
    // state does.
    confirm->setEnabled(m_action.canConfirm() && !m_isConfirming && m_callbacks.onConfirm);
    connect(confirm, &QPushButton::clicked, this, [this] { AiScheduleCardParts::call(m_callbacks.onConfirm); });
    column->addWidget(confirm);
}
#include "moc_ai_lesson_action_card.cpp"
