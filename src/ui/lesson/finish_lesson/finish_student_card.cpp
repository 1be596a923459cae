/*
 * Lays out one student's record as widgets, once, in the constructor. The header comes first, then
 * the sign-in state picks the body: the absence row for an absent student, otherwise the
 * subscription band or the hour block. The controls never change the record; they emit signals,
 * and showing a changed record takes a new card. View mode leaves out the checkbox, the billing
 * toggle, the stepper and the recharge button instead of disabling them. The active plan, the
 * remaining hours and the low-hours test come from FinishLessonLogic, so the card does no billing
 * arithmetic of its own.
 */
#include "ui/lesson/finish_lesson/finish_student_card.h"

#include "core/bean/member/active_subscription.h"
#include "core/bean/member/subscription_limit.h"
#include "core/bean/member/subscription_period.h"
#include "core/l10n/app_localizations.h"
#include "core/util/lesson_hour_format.h"
#include "ui/dialog/select_un_sign_reason_dialog.h"
#include "ui/lesson/finish_lesson/finish_lesson_logic.h"
#include "ui/lesson/finish_lesson/finish_lesson_pieces.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace FinishPieces = FinishLessonPieces;

namespace {
// Plain text is forced because QLabel otherwise guesses the format, and a value that looks like
// markup would be rendered as rich text.
QLabel *text(const QString &value, TextRole role, TextTone tone, QWidget *parent)
{
    auto *label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, role, tone);
    return label;
}

// A figure, or "--" when it is not known.
QString finishStudentCardHours(std::optional<double> hours)
{
    return hours ? LessonHourFormat::hours(*hours) : QStringLiteral("--");
}

// The colour is stored as a decimal number whose low 32 bits are ARGB. Masking makes signed and
// unsigned spellings equal: "4294901760" and "-65536" both give 0xFFFF0000, opaque red. Missing,
// empty or non-decimal text falls back to the theme's primary colour.
QColor finishStudentCardColorOf(const LessonMemberStateEntity &student)
{
    bool isNumber = false;
    const qint64 argb = student.color.value_or(QString()).trimmed().toLongLong(&isNumber);
    return isNumber ? QColor::fromRgba(QRgb(quint64(argb) & 0xFFFFFFFFu)) : AppThemeColors::current().primary;
}

QLabel *warnText(const QString &value, TextRole role, QWidget *parent)
{
    return text(value, role, TextTone::warn, parent);
}
} // namespace

// The record is copied, so the card does not depend on the caller's object after construction. The
// colours handed to the badge, the initial and the bands are fixed here as well, so those pieces
// keep them when the theme changes, until a new card is built.
FinishStudentCard::FinishStudentCard(const LessonMemberStateEntity &student, bool editMode, QWidget *parent)
    : QFrame(parent)
    , m_student(student)
    , m_edit(editMode)
{
    setObjectName(QStringLiteral("finishStudentCard"));
    AppTheme::setLook(this, Look::card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    auto *line = new QFrame(this);
    AppTheme::setLook(line, Look::divider);
    line->setFixedHeight(1);
    column->addWidget(line);
    // This layout has no parent while it is being filled, so the build methods give their widgets
    // the card as parent themselves; addLayout below then hands the layout to the column.
    auto *body = new QVBoxLayout;
    body->setSpacing(10);
    if (m_student.state)
        buildSignedBody(body);
    else
        buildUnsignedBody(body);
    column->addLayout(body);
}

// Builds the initial, the text lines and the status badge, plus the checkbox in edit mode. The
// text column takes the spare width, so a long name is elided before it can push the badge and the
// checkbox out.
QWidget *FinishStudentCard::buildHeader()
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const QString name = m_student.name.value_or(QString());
    // The initial gets the name as recorded, even when empty; only the label beside it swaps in
    // the "not set" text.
    row->addWidget(new FinishPieces::Initial(name, finishStudentCardColorOf(m_student), 40, header), 0, Qt::AlignTop);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *nameLabel = new ElidedLabel(name.isEmpty() ? texts->lessonNameNotSet() : name, header);
    nameLabel->setObjectName(QStringLiteral("finishStudentName"));
    AppTypography::setRole(nameLabel, TextRole::bodyStrong);
    lines->addWidget(nameLabel);
    auto *summary = text(texts->lessonHoursSummary(finishStudentCardHours(m_student.total),
                                                   finishStudentCardHours(FinishLessonLogic::remaining(m_student))),
                         TextRole::caption, TextTone::sub, header);
    summary->setObjectName(QStringLiteral("finishStudentHours"));
    lines->addWidget(summary);
    // Only the value 1 marks a student as removed from the list; the card still shows the rest of
    // the record and keeps its controls.
    if (m_student.isDeleted == 1) {
        auto *removed = warnText(texts->lessonMemberRemovedFromList(), TextRole::small, header);
        removed->setObjectName(QStringLiteral("finishStudentRemoved"));
        removed->setWordWrap(true);
        lines->addWidget(removed);
    }
    row->addLayout(lines, 1);

    auto *badge = m_student.state ? new FinishPieces::Badge(texts->posterSignedIn(), FinishPieces::Glyph::check, c.success, header)
                                  : new FinishPieces::Badge(texts->posterNotSignedIn(), FinishPieces::Glyph::none, c.danger, header);
    badge->setObjectName(QStringLiteral("finishStudentBadge"));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    if (m_edit) {
        auto *box = new QCheckBox(header);
        box->setObjectName(QStringLiteral("finishStudentSigned"));
        // Set before toggled is connected, so building a card for a signed-in student does not
        // emit signedChanged. Connecting first would report a change nobody made.
        box->setChecked(m_student.state);
        box->setAccessibleName(texts->posterSignedIn());
        box->setCursor(Qt::PointingHandCursor);
        connect(box, &QCheckBox::toggled, this, &FinishStudentCard::signedChanged);
        row->addWidget(box, 0, Qt::AlignVCenter);
    }
    return header;
}

// Shows how a signed-in student is billed. The toggle appears only when there is a plan to choose,
// and a student billed by subscription gets the band in place of the whole hour block.
void FinishStudentCard::buildSignedBody(QVBoxLayout *body)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    const ActiveSubscription *plan = FinishLessonLogic::activePlan(m_student);
    // Type 1 is billing by subscription; a missing type counts as 0, billing by hours. The
    // toggle's signals below use the same two numbers.
    const bool bySubscription = m_student.billingType.value_or(0) == 1;
    if (m_edit && plan) {
        auto *toggle = new QFrame(this);
        toggle->setObjectName(QStringLiteral("finishBillingToggle"));
        AppTheme::setLook(toggle, Look::insetCard);
        auto *halves = new QHBoxLayout(toggle);
        halves->setContentsMargins(2, 2, 2, 2);
        halves->setSpacing(0);
        // A used-up plan disables the subscription half, while the hours half stays enabled, so it
        // is possible to switch away from the plan but not back to it.
        auto *bySub = new FinishPieces::BillingSegment(texts->subPeriodDefault(), bySubscription, !plan->limitReached, toggle);
        bySub->setObjectName(QStringLiteral("finishBillingSubscription"));
        auto *byHours = new FinishPieces::BillingSegment(texts->commonLessonHour(), !bySubscription, true, toggle);
        byHours->setObjectName(QStringLiteral("finishBillingHours"));
        halves->addWidget(bySub, 1);
        halves->addWidget(byHours, 1);
        connect(bySub, &FinishPieces::BillingSegment::clicked, this, [this] { Q_EMIT billingChosen(1); });
        connect(byHours, &FinishPieces::BillingSegment::clicked, this, [this] { Q_EMIT billingChosen(0); });
        body->addWidget(toggle);
    }
    // Both conditions are needed: a record with type 1 but no active plan has nothing to show in
    // the band and falls through to the hour block.
    if (bySubscription && plan) {
        QStringList parts{SubscriptionPeriod::label(plan->periodType),
                          texts->lessonValidUntil(LessonHourFormat::shortDate(plan->endDate))};
        // A missing or zero limit type means the plan has no limit, so the line ends after the
        // date. Otherwise the usage follows, with a missing count shown as 0.
        if (plan->limitType.value_or(0) != 0)
            parts << texts->lessonUnitUsed(plan->usedCount.value_or(0), plan->limitCount.value_or(0),
                                           SubscriptionLimit::unit(plan->limitType));
        auto *band = new FinishPieces::Band(FinishPieces::Glyph::event, c.primary, this);
        band->setObjectName(QStringLiteral("finishSubscriptionBand"));
        auto *line = text(parts.join(QStringLiteral(" · ")), TextRole::caption, TextTone::accent, band);
        line->setWordWrap(true);
        band->row()->addWidget(line, 1);
        body->addWidget(band);
        // Returning here keeps the deduction, the stepper and the low-hours warning off a card
        // that is billed by subscription.
        return;
    }
    buildHourBlock(body);
}

// Stacks up to four parts: a note on why a subscription can't be used, the deduction line, the
// stepper or its read-only figure, and the low-hours warning. A missing deduction is treated as 0
// throughout.
void FinishStudentCard::buildHourBlock(QVBoxLayout *body)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    const ActiveSubscription *plan = FinishLessonLogic::activePlan(m_student);
    const double reduce = m_student.reduceHour.value_or(0);
    // With a plan present this is reached only when billing is by hours, since buildSignedBody
    // returns early otherwise. In edit mode a used-up plan gets the warning band, no plan gets the
    // muted note, and a usable plan gets neither, because the toggle already offers it.
    if (m_edit && plan && plan->limitReached) {
        auto *band = new FinishPieces::Band(FinishPieces::Glyph::info, c.warn, this);
        band->setObjectName(QStringLiteral("finishLimitReached"));
        auto *line = warnText(texts->lessonSubLimitReached(SubscriptionLimit::unit(plan->limitType),
                                                           plan->usedCount.value_or(0), plan->limitCount.value_or(0)),
                              TextRole::caption, band);
        line->setWordWrap(true);
        band->row()->addWidget(line, 1);
        body->addWidget(band);
    } else if (m_edit && !plan) {
        auto *note = text(texts->lessonNoSubBilling(), TextRole::caption, TextTone::mute, this);
        note->setObjectName(QStringLiteral("finishNoSubscription"));
        body->addWidget(note);
    }

    auto *deductRow = new QHBoxLayout;
    deductRow->addWidget(text(texts->lessonDeductThisTime(), TextRole::bodySmall, TextTone::primary, this));
    deductRow->addStretch(1);
    QLabel *right = nullptr;
    if (m_edit) {
        // Empty when the balance can't be worked out; the label then shows "--" in the secondary
        // tone. The empty case is tested first because the comparisons below dereference the
        // value. A balance of -1 is danger, and one exactly at the threshold still counts as low.
        const std::optional<double> after = FinishLessonLogic::after(m_student);
        // Below zero danger, low warn, else secondary.
        const TextTone tone = !after                                           ? TextTone::sub
                              : *after < 0                                     ? TextTone::danger
                              : *after <= FinishLessonLogic::lowHoursThreshold ? TextTone::warn
                                                                               : TextTone::sub;
        right = text(texts->lessonAfterRemain(finishStudentCardHours(after)), TextRole::caption, tone, this);
    } else {
        // View mode puts the deducted hours in the slot that holds the balance after the lesson in
        // edit mode, under the same object name.
        right = text(LessonHourFormat::hours(reduce) + u' ' + texts->commonLessonHour(), TextRole::caption,
                     TextTone::sub, this);
    }
    right->setObjectName(QStringLiteral("finishAfterRemain"));
    deductRow->addWidget(right);
    body->addLayout(deductRow);

    if (m_edit) {
        auto *stepper = new QHBoxLayout;
        stepper->setSpacing(10);
        auto *minus = new FinishPieces::StepperButton(FinishPieces::Glyph::minus, this);
        minus->setObjectName(QStringLiteral("finishHoursMinus"));
        // The box shows the deduction as it was when the card was built. Minus, plus and a tap on
        // the box only emit signals, so steps and limits are up to the receiver.
        auto *box = new FinishPieces::HoursBox(LessonHourFormat::hours(reduce), this);
        box->setObjectName(QStringLiteral("finishHoursValue"));
        box->setToolTip(texts->lessonModifyHours());
        auto *plus = new FinishPieces::StepperButton(FinishPieces::Glyph::plus, this);
        plus->setObjectName(QStringLiteral("finishHoursPlus"));
        stepper->addWidget(minus);
        stepper->addWidget(box);
        stepper->addWidget(text(texts->commonLessonHour(), TextRole::bodySmall, TextTone::sub, this));
        stepper->addWidget(plus);
        stepper->addStretch(1);
        connect(minus, &FinishPieces::StepperButton::clicked, this, &FinishStudentCard::minusTapped);
        connect(plus, &FinishPieces::StepperButton::clicked, this, &FinishStudentCard::plusTapped);
        connect(box, &FinishPieces::HoursBox::clicked, this, &FinishStudentCard::hoursTapped);
        body->addLayout(stepper);
    } else {
        auto *deducted = text(texts->lessonDeductHours(LessonHourFormat::hours(reduce)), TextRole::bodyMedium,
                              TextTone::primary, this);
        deducted->setObjectName(QStringLiteral("finishDeducted"));
        body->addWidget(deducted);
    }

    // The warning appears in both modes, but only edit mode offers the recharge button beside it.
    if (FinishLessonLogic::lowHours(m_student)) {
        auto *warning = new QHBoxLayout;
        warning->setSpacing(6);
        warning->addWidget(new FinishPieces::GlyphView(FinishPieces::Glyph::info, c.warn, 16, this));
        auto *low = warnText(texts->lessonHoursLow(), TextRole::caption, this);
        low->setObjectName(QStringLiteral("finishHoursLow"));
        low->setWordWrap(true);
        warning->addWidget(low, 1);
        if (m_edit) {
            auto *recharge = new QPushButton(texts->lessonRecharge(), this);
            recharge->setObjectName(QStringLiteral("finishRecharge"));
            recharge->setCursor(Qt::PointingHandCursor);
            AppTypography::setRole(recharge, TextRole::labelStrong, TextTone::warn);
            // The focus ring is 1 px thicker than the normal border, and the padding gives that
            // pixel back: 1 + 4 equals 2 + 3 vertically and 1 + 14 equals 2 + 13 sideways. Change
            // them together, or the button jumps when it gains focus.
            recharge->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1;"
                                                   " border-radius: 14px; padding: 4px 14px; }"
                                                   "QPushButton:hover { background: %2; }"
                                                   "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %3; padding: 3px 13px; }")
                                        .arg(c.warn.name(), c.surface2.name(),
                                             AppTheme::focusRing(AppTheme::isDark()).name()));
            connect(recharge, &QPushButton::clicked, this, &FinishStudentCard::rechargeTapped);
            warning->addWidget(recharge);
        }
        body->addLayout(warning);
    }
}

// Shows the absence reason as one band that is tappable as a whole in edit mode. In view mode it
// takes no focus, and its clicked signal is left unconnected.
void FinishStudentCard::buildUnsignedBody(QVBoxLayout *body)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *band = new FinishPieces::Band(FinishPieces::Glyph::info, c.danger, this);
    band->setObjectName(QStringLiteral("finishAbsenceRow"));
    band->setInteractive(m_edit);
    band->setAccessibleName(texts->lessonAbsenceReasonLabel());
    band->row()->addWidget(text(texts->lessonAbsenceReasonLabel(), TextRole::bodySmall, TextTone::primary, band));
    band->row()->addStretch(1);
    const QString reason = m_student.reason.value_or(QString());
    // A missing and an empty reason are treated alike and give the muted prompt. Any other value
    // is a stored code that is turned into its label, not shown as it is.
    QLabel *shown = reason.isEmpty()
        ? text(texts->lessonSelectReason(), TextRole::bodySmall, TextTone::mute, band)
        : text(SelectUnSignReasonDialog::unSignReasonLabel(reason), TextRole::bodyMedium, TextTone::primary, band);
    shown->setObjectName(QStringLiteral("finishAbsenceReason"));
    band->row()->addWidget(shown);
    if (m_edit) {
        // The band is the chevron's parent and GlyphView ignores the mouse, so a tap on the arrow
        // counts as a tap on the band.
        band->row()->addWidget(new FinishPieces::GlyphView(FinishPieces::Glyph::chevron, c.textMute, 16, band));
        connect(band, &FinishPieces::Band::clicked, this, &FinishStudentCard::reasonTapped);
    }
    body->addWidget(band);
}
#include "moc_finish_student_card.cpp"
