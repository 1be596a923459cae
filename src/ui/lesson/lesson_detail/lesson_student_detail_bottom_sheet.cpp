/*
 * Shows one student of a lesson in a modal card and hands back what the tutor decided as a map.
 * The widgets hold no decisions: each edit goes to LessonStudentDetailLogic, whose changed signal
 * runs refresh(), which sets texts and visibility from the logic again. All sections are built
 * once in the constructor, except the content of the active subscription card, which waits for the
 * plan. Finished and unfinished lessons get different banners, and that choice is fixed at
 * construction. show() wraps the card in a ModalSheet and awaits the result.
 */
#include "ui/lesson/lesson_detail/lesson_student_detail_bottom_sheet.h"

#include "core/app/clock.h"
#include "core/bean/member/subscription_limit.h"
#include "core/bean/member/subscription_period.h"
#include "core/l10n/app_localizations.h"
#include "core/util/hour_text.h"
#include "core/util/lesson_hour_format.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_student_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_student_sheet_parts.h"
#include "ui/member/member_detail_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/svg_icon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace StudentSheetParts = LessonStudentSheetParts;

namespace {
// Shared by the scrolling body and the button row, so their edges line up.
constexpr int detailBottomSheetSideMargin = 20;
// Kept free on both sides of the sheet when its width is taken from the parent.
constexpr int windowMargin = 24;

QLabel *detailBottomSheetLabel(const QString &text, TextRole role, TextTone tone, QWidget *parent, bool wrap = false)
{
    auto *result = new QLabel(text, parent);
    // Names and translated texts are shown literally; without this QLabel could take a text with
    // tags for rich text.
    result->setTextFormat(Qt::PlainText);
    AppTypography::setRole(result, role, tone);
    result->setWordWrap(wrap);
    return result;
}

// One of our line pictures, tinted.
QLabel *detailBottomSheetPicture(const QString &resource, const QColor &tint, int size, QWidget *parent)
{
    auto *result = new QLabel(parent);
    result->setFixedSize(size, size);
    // The pixmap is requested for the application's pixel ratio, so the picture stays sharp on
    // high-density screens while the label keeps its logical size.
    result->setPixmap(SvgIcon::pixmap(resource, QSize(size, size), qApp->devicePixelRatio(), tint));
    return result;
}

// A one pixel separator made from a TintBand. The colour's own alpha is passed on as the opacity,
// so QColor(255, 255, 255, 77) gives a line of about 0.3.
QWidget *vline(const QColor &color, QWidget *parent)
{
    auto *line = new StudentSheetParts::TintBand(parent);
    line->setTint(color, color.alphaF(), 0);
    line->setFixedWidth(1);
    return line;
}

// The first character as a reader sees it, which may take several UTF-16 units: "Anna" gives "A",
// while a name starting with an emoji stored as a surrogate pair gives both halves. Taking one
// QChar would cut such a pair apart. An empty name gives "?".
QString initialOf(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    // toNextBoundary() returns -1 when it finds no boundary; one unit is taken then.
    return name.left(end > 0 ? end : 1);
}
} // namespace

// The logic is created before any builder runs, because the builders read the student, the
// finished flag and the initial texts from it. Signals are connected next, then refresh() gives
// the first picture, and start() comes last so that whatever it reports finds its listeners and a
// complete set of widgets.
LessonStudentDetailBottomSheet::LessonStudentDetailBottomSheet(LessonMemberStateEntity student, bool isFinish,
                                                               qint64 lessonStartMs, const Clock &clock,
                                                               QWidget *parent)
    : DialogCard(QStringLiteral("lessonStudentDetailSheet"), maxWidth, parent)
    , m_logic(new LessonStudentDetailLogic(std::move(student), isFinish, lessonStartMs, clock, this))
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();

    m_header = buildHeader();
    auto *divider = new QFrame(this);
    AppTheme::setLook(divider, Look::divider);

    // Has no parent yet: setWidget() below hands it to the scroll area, which owns it from then
    // on. The section builders use it as their parent, so it must exist before them.
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("studentSheetBody"));
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(detailBottomSheetSideMargin, 16, detailBottomSheetSideMargin, 16);
    body->setSpacing(12);
    // The cast relies on buildBanner() returning a TintBand on both of its paths; a change there
    // must keep that type.
    m_banner = static_cast<StudentSheetParts::TintBand *>(buildBanner());
    body->addWidget(m_banner);
    m_reasonSection = buildReasonSection();
    body->addWidget(m_reasonSection);
    m_billingLabel = detailBottomSheetLabel(texts->lessonBillingLabel(), TextRole::labelStrong, TextTone::primary, m_body);
    m_billingLabel->setObjectName(QStringLiteral("billingLabel"));
    body->addWidget(m_billingLabel);
    m_billingToggle = new StudentSheetParts::BillingToggle(m_body);
    body->addWidget(m_billingToggle);
    connect(m_billingToggle, &StudentSheetParts::BillingToggle::chosen, m_logic, &LessonStudentDetailLogic::chooseBilling);

    m_activeCard = new StudentSheetParts::PrimaryCard(true, m_body);
    m_activeCard->setObjectName(QStringLiteral("subscriptionActiveCard"));
    // The card starts with an empty box. refreshSubscription() fills it once the plan is there and
    // takes an empty box as the sign that it still has to.
    m_activeCardBox = new QVBoxLayout(m_activeCard);
    m_activeCardBox->setContentsMargins(16, 16, 16, 16);
    m_activeCardBox->setSpacing(12);
    body->addWidget(m_activeCard);
    m_hint = buildSubscriptionHint();
    body->addWidget(m_hint);
    m_simpleCard = buildSubscriptionSimpleCard();
    body->addWidget(m_simpleCard);
    m_limitCard = buildLimitReachedCard();
    body->addWidget(m_limitCard);
    m_statsCard = buildStatsCard();
    body->addWidget(m_statsCard);
    m_deductCard = buildDeductCard();
    body->addWidget(m_deductCard);
    // Takes up spare height, so the visible sections stay together at the top when the body is
    // taller than they need.
    body->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("studentSheetScroll"));
    AppTheme::setLook(m_scroll, Look::clearScroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, so texts wrap and chips flow instead of running out
    // sideways; that is why the horizontal bar can be off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_body);

    m_bottom = buildBottomButtons();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(divider);
    column->addWidget(m_scroll, 1);
    column->addWidget(m_bottom);

    connect(m_logic, &LessonStudentDetailLogic::changed, this, &LessonStudentDetailBottomSheet::refresh);
    // Writing the same text again would throw the cursor to the end while the tutor types.
    // setText() doesn't emit textEdited, so a text coming from the logic isn't sent back as
    // typing.
    connect(m_logic, &LessonStudentDetailLogic::hoursTextChanged, this, [this](const QString &text) {
        if (m_hours->text() != text)
            m_hours->setText(text);
    });
    Q_UNUSED(c);
    refresh();
    m_logic->start();
}

// Asks for the height that shows the whole body without scrolling. The scroll area's own hint is
// capped, so the body's layout is measured directly; hidden sections don't count, and the hint
// therefore changes with refresh().
QSize LessonStudentDetailBottomSheet::sizeHint() const
{
    // A parent 300 px wide gives 300 - 2 * 24 = 252, unless maxWidth is smaller. The lower bound
    // of 1 covers a parent narrower than the two margins.
    const int width = parentWidget() ? qBound(1, parentWidget()->width() - 2 * windowMargin, maxWidth) : maxWidth;
    QLayout *bodyLayout = m_body->layout();
    // Wrapped labels and the chip flow grow taller as the width shrinks, so the height has to be
    // asked for this very width where the layout supports it.
    const int content = bodyLayout->hasHeightForWidth() ? bodyLayout->totalHeightForWidth(width)
                                                        : bodyLayout->totalSizeHint().height();
    // The 4 is the top margin of the outer column and the 1 stands for the divider under the
    // header. Both have to follow if that column changes.
    return QSize(width, 4 + m_header->sizeHint().height() + 1 + content + m_bottom->sizeHint().height());
}

// Two tap targets side by side: the profile area, which takes all spare width and leads to
// openProfile(), and the remove button, which ends the sheet. The header is built once and isn't
// touched by refresh().
QWidget *LessonStudentDetailBottomSheet::buildHeader()
{
    const AppThemeColors &c = AppThemeColors::current();
    const LessonMemberStateEntity &student = m_logic->student();
    // A missing name becomes an empty one, which leaves the label blank and puts "?" on the disc.
    const QString name = student.name.value_or(QString());

    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 12, 16, 12);
    row->setSpacing(8);

    auto *profile = new StudentSheetParts::ProfileArea(header);
    profile->setAccessibleName(name);
    auto *profileRow = new QHBoxLayout(profile);
    profileRow->setContentsMargins(8, 6, 8, 6);
    profileRow->setSpacing(12);
    // A colour text that can't be read falls back to the theme's primary colour.
    const QColor base = LessonDetailLogic::colorFromText(student.color).value_or(c.primary);
    profileRow->addWidget(new StudentSheetParts::InitialDisc(initialOf(name), base, 48, profile));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameLabel = new ElidedLabel(name, profile);
    nameLabel->setObjectName(QStringLiteral("studentSheetName"));
    AppTypography::setRole(nameLabel, TextRole::sheetTitle);
    texts->addWidget(nameLabel);
    auto *hintRow = new QHBoxLayout;
    hintRow->setSpacing(2);
    hintRow->addWidget(detailBottomSheetLabel(L()->lessonClickToViewProfile(), TextRole::caption, TextTone::sub, profile));
    hintRow->addWidget(new LessonDetailGlyph::View(LessonDetailGlyph::Shape::chevronRight, c.textMute, 14, profile));
    hintRow->addStretch(1);
    texts->addLayout(hintRow);
    profileRow->addLayout(texts, 1);
    connect(profile, &TapArea::clicked, this, &LessonStudentDetailBottomSheet::openProfile);
    row->addWidget(profile, 1);

    auto *remove = new StudentSheetParts::RemoveButton(header);
    remove->setToolTip(L()->actionDelete());
    remove->setAccessibleName(L()->actionDelete());
    // Removing skips confirm(): the sheet finishes at once with the fixed removeResult(), and
    // edits made so far aren't part of it.
    connect(remove, &TapArea::clicked, this, [this] { Q_EMIT finished(LessonStudentDetailLogic::removeResult()); });
    row->addWidget(remove, 0, Qt::AlignVCenter);
    return header;
}

// Builds one of two contents, and assigns only the members that belong to it: disc, title and
// switch for a finished lesson, the info label for an unfinished one. refreshBanner() must branch
// on the same flag, or it would use widgets that were not created.
QWidget *LessonStudentDetailBottomSheet::buildBanner()
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *band = new StudentSheetParts::TintBand(m_body);
    band->setObjectName(QStringLiteral("statusBanner"));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    if (m_logic->isFinish()) {
        m_statusDisc = new StudentSheetParts::StatusDisc(band);
        row->addWidget(m_statusDisc, 0, Qt::AlignVCenter);
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        m_statusTitle = detailBottomSheetLabel(QString(), TextRole::labelStrong, TextTone::primary, band);
        m_statusTitle->setObjectName(QStringLiteral("statusTitle"));
        column->addWidget(m_statusTitle);
        column->addWidget(detailBottomSheetLabel(texts->lessonToggleSign(), TextRole::small, TextTone::sub, band));
        row->addLayout(column, 1);
        m_signSwitch = new StudentSheetParts::SignSwitch(texts->posterSignedIn(), texts->posterNotSignedIn(), band);
        connect(m_signSwitch, &StudentSheetParts::SignSwitch::chosen, m_logic, &LessonStudentDetailLogic::setSignState);
        row->addWidget(m_signSwitch, 0, Qt::AlignVCenter);
    } else {
        // This tint stays for the sheet's life; the finished banner gets its tint from
        // refreshBanner(), since it depends on attendance.
        band->setTint(c.primary, 0.10);
        row->addWidget(detailBottomSheetPicture(QStringLiteral(":/add_lesson/images/info.svg"), c.primary, 18, band), 0, Qt::AlignTop);
        m_finishInfo = detailBottomSheetLabel(QString(), TextRole::caption, TextTone::accent, band, true);
        m_finishInfo->setObjectName(QStringLiteral("finishInfo"));
        row->addWidget(m_finishInfo, 1);
    }
    return band;
}

// Chips with ready reasons above a free remark field. Both write to the logic, which holds the
// remark and the selected reason; refresh() then brings the chips and the field in line with it.
// The section is built for every lesson but shown only for an absent student.
QWidget *LessonStudentDetailBottomSheet::buildReasonSection()
{
    const auto texts = L();
    auto *section = new QWidget(m_body);
    section->setObjectName(QStringLiteral("reasonSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(detailBottomSheetLabel(texts->lessonAbsenceReasonTitle(), TextRole::labelStrong, TextTone::primary, section));
    auto *chips = new QWidget(section);
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    const QList<LessonStudentDetailLogic::ReasonChip> reasons = LessonStudentDetailLogic::reasonChips();
    for (int index = 0; index < reasons.size(); ++index) {
        auto *chip = new StudentSheetParts::ReasonChip(reasons[index].emoji, reasons[index].label, chips);
        chip->setObjectName(QStringLiteral("reasonChip%1").arg(index));
        // Copied for the lambda, because the list of reasons is gone when a chip is tapped.
        const QString chipLabel = reasons[index].label;
        connect(chip, &TapArea::clicked, m_logic, [this, chipLabel] { m_logic->tapReasonChip(chipLabel); });
        flow->addWidget(chip);
        m_reasonChips.append(chip);
    }
    column->addWidget(chips);

    auto *box = new QFrame(section);
    AppTheme::setLook(box, Look::fieldBox);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 0, 12, 0);
    m_remark = new QLineEdit(box);
    m_remark->setObjectName(QStringLiteral("remarkField"));
    m_remark->setProperty("role", QStringLiteral("bare"));
    // The limit is set before the text, so a longer stored remark is cut to it when it is put in.
    m_remark->setMaxLength(LessonStudentDetailLogic::remarkMaxLength);
    m_remark->setPlaceholderText(texts->lessonRemarkHint());
    m_remark->setText(m_logic->remark());
    // Connected after the first setText(), so filling the field doesn't count as an edit.
    // textChanged also fires when refresh() writes the field, but by then the field and the logic
    // hold the same remark.
    connect(m_remark, &QLineEdit::textChanged, m_logic, &LessonStudentDetailLogic::setRemark);
    boxRow->addWidget(m_remark);
    column->addWidget(box);
    return section;
}

// Three equal columns for total, done and remaining hours, parted by thin lines. The figures start
// as "--" and are filled by refreshFigures().
QWidget *LessonStudentDetailBottomSheet::buildStatsCard()
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *card = new QFrame(m_body);
    card->setObjectName(QStringLiteral("statsCard"));
    AppTheme::setLook(card, Look::insetCard);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(8, 14, 8, 14);
    row->setSpacing(0);
    // The label is taken by reference to the pointer, so one helper can create it and store it in
    // the member that refreshFigures() writes later.
    auto column = [&](QLabel *&figure, const QString &name, TextTone tone, const QString &caption) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        figure = detailBottomSheetLabel(QStringLiteral("--"), TextRole::cardTitle, tone, card);
        figure->setObjectName(name);
        figure->setAlignment(Qt::AlignCenter);
        box->addWidget(figure);
        auto *captionLabel = detailBottomSheetLabel(caption, TextRole::small, TextTone::mute, card);
        captionLabel->setAlignment(Qt::AlignCenter);
        box->addWidget(captionLabel);
        row->addLayout(box, 1);
    };
    column(m_statTotal, QStringLiteral("statTotal"), TextTone::accent, texts->lessonTotalHoursLabel());
    row->addWidget(vline(c.border, card));
    column(m_statDone, QStringLiteral("statDone"), TextTone::success, texts->lessonHoursDone());
    row->addWidget(vline(c.border, card));
    column(m_statRemain, QStringLiteral("statRemain"), TextTone::primary, texts->lessonHoursRemain());
    return card;
}

// The hours to deduct, changed by the two buttons or by typing. All three ways go through the
// logic, and its hoursTextChanged signal brings the resulting text back into the field.
QWidget *LessonStudentDetailBottomSheet::buildDeductCard()
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *card = new QFrame(m_body);
    card->setObjectName(QStringLiteral("deductCard"));
    AppTheme::setLook(card, Look::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    m_deductTitle = detailBottomSheetLabel(QString(), TextRole::labelStrong, TextTone::primary, card);
    titleRow->addWidget(m_deductTitle);
    titleRow->addStretch(1);
    m_afterRemain = detailBottomSheetLabel(QString(), TextRole::caption, TextTone::mute, card);
    m_afterRemain->setObjectName(QStringLiteral("afterRemain"));
    titleRow->addWidget(m_afterRemain);
    column->addLayout(titleRow);

    auto *stepper = new QHBoxLayout;
    stepper->setSpacing(12);
    m_minus = new StudentSheetParts::StepperButton(StudentSheetParts::StepperButton::Kind::minus, card);
    m_minus->setObjectName(QStringLiteral("hoursMinus"));
    // Steps by one whole hour from the logic's value, not from the text in the field: 2.5 asks for
    // 1.5. Whether a step down is offered at all is set in refreshFigures().
    connect(m_minus, &TapArea::clicked, m_logic, [this] { m_logic->changeHours(m_logic->deductHours() - 1); });
    stepper->addWidget(m_minus);

    auto *field = new QFrame(card);
    AppTheme::setLook(field, Look::fieldBox);
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(12, 0, 10, 0);
    fieldRow->setSpacing(6);
    m_hours = new QLineEdit(m_logic->hoursText(), field);
    m_hours->setObjectName(QStringLiteral("hoursField"));
    m_hours->setProperty("role", QStringLiteral("bare"));
    m_hours->setAlignment(Qt::AlignCenter);
    // Only a hint to on-screen keyboards; it rejects nothing, so the filter below is still needed.
    m_hours->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    AppTypography::setRole(m_hours, TextRole::headline);
    // textEdited fires for the user's typing but not for setText(), so the correction made inside
    // this handler doesn't call it again.
    connect(m_hours, &QLineEdit::textEdited, this, [this](const QString &typed) {
        const QString accepted = LessonHourFormat::filterInput(typed);
        if (accepted != typed) {
            // setText() moves the cursor to the end, so its place is saved first. It is capped at
            // the new length: with the cursor at 4 and a text cut to 3 characters it lands at 3.
            const int cursor = qMin(m_hours->cursorPosition(), int(accepted.size()));
            m_hours->setText(accepted);
            m_hours->setCursorPosition(cursor);
        }
        // The logic gets the filtered text, the same one the field now shows.
        m_logic->typeHours(accepted);
    });
    fieldRow->addWidget(m_hours, 1);
    fieldRow->addWidget(new LessonDetailGlyph::View(LessonDetailGlyph::Shape::pencil, c.textMute, 14, field));
    stepper->addWidget(field, 1);
    stepper->addWidget(detailBottomSheetLabel(L()->commonLessonHour(), TextRole::bodySmall, TextTone::sub, card));

    m_plus = new StudentSheetParts::StepperButton(StudentSheetParts::StepperButton::Kind::plus, card);
    m_plus->setObjectName(QStringLiteral("hoursPlus"));
    connect(m_plus, &TapArea::clicked, m_logic, [this] { m_logic->changeHours(m_logic->deductHours() + 1); });
    stepper->addWidget(m_plus);
    column->addLayout(stepper);
    return card;
}

// Warns that the plan's allowance is used up while the lesson is billed by hours. Both labels stay
// empty until refreshSubscription() knows the plan's unit and counts.
QWidget *LessonStudentDetailBottomSheet::buildLimitReachedCard()
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *band = new StudentSheetParts::TintBand(m_body);
    band->setObjectName(QStringLiteral("limitReachedCard"));
    band->setTint(c.warn, 0.12);
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(detailBottomSheetPicture(QStringLiteral(":/add_lesson/images/info.svg"), c.warn, 20, band), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    m_limitTitle = detailBottomSheetLabel(QString(), TextRole::labelStrong, TextTone::warn, band);
    column->addWidget(m_limitTitle);
    m_limitText = detailBottomSheetLabel(QString(), TextRole::caption, TextTone::sub, band, true);
    column->addWidget(m_limitText);
    row->addLayout(column, 1);
    return band;
}

// Stands in for the detailed card when billing is by subscription but no plan is active, so it
// needs no plan data and its text is fixed.
QWidget *LessonStudentDetailBottomSheet::buildSubscriptionSimpleCard()
{
    const QColor ink = AppTheme::onPrimary(AppTheme::isDark());
    auto *card = new StudentSheetParts::PrimaryCard(false, m_body);
    card->setObjectName(QStringLiteral("subscriptionSimpleCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(10);
    row->addWidget(detailBottomSheetPicture(QStringLiteral(":/add_lesson/images/calendar.svg"), ink, 20, card));
    row->addWidget(detailBottomSheetLabel(L()->lessonSubBillingBySub(), TextRole::labelStrong, TextTone::onPrimary, card, true), 1);
    return card;
}

// Shown together with the active card, under the same condition in refresh().
QWidget *LessonStudentDetailBottomSheet::buildSubscriptionHint()
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *band = new StudentSheetParts::TintBand(m_body);
    band->setObjectName(QStringLiteral("subscriptionHint"));
    band->setTint(c.success, 0.16);
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(new LessonDetailGlyph::View(LessonDetailGlyph::Shape::checkCircle, c.success, 18, band));
    auto *text = detailBottomSheetLabel(L()->lessonSubBillingBySub(), TextRole::caption, TextTone::success, band, true);
    row->addWidget(text, 1);
    return band;
}

// Needs a plan: activeSub() is dereferenced without a check, and refreshSubscription() makes sure
// of it before calling. The result has no parent until the caller adds it to the card's layout.
QWidget *LessonStudentDetailBottomSheet::buildSubscriptionActiveCard()
{
    // Built once the plan is known; it holds nothing the tutor edits.
    const QColor ink = AppTheme::onPrimary(AppTheme::isDark());
    const ActiveSubscription &plan = *m_logic->activeSub();
    const auto texts = L();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *tile = new StudentSheetParts::TintBand(content);
    tile->setTint(Qt::white, 0.2, 8);
    tile->setFixedSize(28, 28);
    auto *tileBox = new QHBoxLayout(tile);
    // The 5 px margins leave exactly 28 - 2 * 5 = 18 px for the picture.
    tileBox->setContentsMargins(5, 5, 5, 5);
    tileBox->addWidget(detailBottomSheetPicture(QStringLiteral(":/add_lesson/images/calendar.svg"), ink, 18, tile));
    top->addWidget(tile);
    auto *pill = new StudentSheetParts::TintBand(content);
    pill->setTint(Qt::white, 0.2, 10);
    auto *pillBox = new QHBoxLayout(pill);
    pillBox->setContentsMargins(8, 2, 8, 2);
    auto *period = detailBottomSheetLabel(SubscriptionPeriod::label(plan.periodType), TextRole::badge, TextTone::onPrimary, pill);
    period->setObjectName(QStringLiteral("subscriptionPeriod"));
    pillBox->addWidget(period);
    top->addWidget(pill);
    top->addWidget(detailBottomSheetLabel(texts->lessonSubActive(), TextRole::labelStrong, TextTone::onPrimary, content));
    top->addStretch(1);
    column->addLayout(top);

    // A missing limit type counts as 0, meaning no limit. It decides both the usage figure and
    // whether the bar or the "unlimited" line is shown.
    const bool limited = plan.limitType.value_or(0) != 0;
    const QString unit = SubscriptionLimit::unit(plan.limitType);
    const qint64 used = plan.usedCount.value_or(0);
    const qint64 limit = plan.limitCount.value_or(0);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(14);
    bool first = true;
    // Adds one captioned value and puts a line before all but the first, so figures can be left
    // out below without a stray separator.
    auto figure = [&](const QString &caption, const QString &value, const QString &name) {
        if (!first)
            figures->addWidget(vline(QColor(255, 255, 255, 77), content));
        first = false;
        auto *box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(detailBottomSheetLabel(caption, TextRole::small, TextTone::onPrimary, content));
        auto *valueLabel = detailBottomSheetLabel(value, TextRole::sheetTitle, TextTone::onPrimary, content);
        valueLabel->setObjectName(name);
        box->addWidget(valueLabel);
        figures->addLayout(box);
    };
    figure(texts->lessonSubValidUntil(), m_logic->shortEndDate(), QStringLiteral("subscriptionEnd"));
    // No known end or a negative count leaves the figure out; 0 days is still shown.
    if (const std::optional<qint64> days = m_logic->daysUntilEnd(); days && *days >= 0)
        figure(texts->lessonHoursRemain(), texts->lessonDaysValue(*days), QStringLiteral("subscriptionDays"));
    if (limited)
        figure(texts->subscriptionUsedThisPeriod(unit), texts->lessonSubUsedFraction(int(used), int(limit)),
               QStringLiteral("subscriptionUsed"));
    // Keeps the figures packed to the left, however many there are.
    figures->addStretch(1);
    column->addLayout(figures);

    if (limited) {
        auto *bar = new StudentSheetParts::LimitBar(content);
        bar->setUse(used, limit);
        column->addWidget(bar);
        // With a limit of 8, 5 used leaves 3 and the caption names that number. At 8 used the rest
        // is 0, and at 9 it is -1; both read as used up, so a negative rest is never shown.
        const QString caption = limit - used < 1 ? texts->lessonSubUnitUsedUp(unit)
                                                 : texts->lessonSubUnitRemaining(QString::number(limit - used), unit);
        auto *captionLabel = detailBottomSheetLabel(caption, TextRole::small, TextTone::onPrimary, content);
        captionLabel->setObjectName(QStringLiteral("limitCaption"));
        column->addWidget(captionLabel);
    } else {
        auto *unlimited = detailBottomSheetLabel(texts->lessonSubUnlimited(), TextRole::small, TextTone::onPrimary, content);
        unlimited->setObjectName(QStringLiteral("subscriptionUnlimited"));
        column->addWidget(unlimited);
    }
    return content;
}

// Cancel and confirm, placed below the scroll area so they stay in view. The confirm button has
// neither text nor icon here: refresh() sets them with its look, since they depend on attendance.
QWidget *LessonStudentDetailBottomSheet::buildBottomButtons()
{
    const auto texts = L();
    auto *bar = new QWidget(this);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *border = new QFrame(bar);
    AppTheme::setLook(border, Look::divider);
    column->addWidget(border);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(detailBottomSheetSideMargin, 12, detailBottomSheetSideMargin, 16);
    row->setSpacing(12);
    auto *cancel = new QPushButton(texts->actionCancel(), bar);
    cancel->setObjectName(QStringLiteral("studentSheetCancel"));
    AppTheme::setLook(cancel, Look::alertPlainButton);
    AppTypography::setRole(cancel, TextRole::bodyStrong);
    cancel->setFixedHeight(46);
    cancel->setCursor(Qt::PointingHandCursor);
    // Forwards to the card's own signal; what closing means is left to whoever shows the card.
    connect(cancel, &QPushButton::clicked, this, &LessonStudentDetailBottomSheet::cancelled);
    row->addWidget(cancel, 1);
    m_confirm = new QPushButton(bar);
    m_confirm->setObjectName(QStringLiteral("studentSheetConfirm"));
    AppTypography::setRole(m_confirm, TextRole::bodyStrong);
    m_confirm->setFixedHeight(46);
    m_confirm->setIconSize(QSize(18, 18));
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setDefault(true);
    // confirm() is called at the moment of the click, so the map reflects the logic's latest
    // state.
    connect(m_confirm, &QPushButton::clicked, this, [this] { Q_EMIT finished(m_logic->confirm()); });
    // Stretch 2 against 1 makes the confirm button about twice as wide as cancel.
    row->addWidget(m_confirm, 2);
    column->addLayout(row);
    return bar;
}

// Brings every section in line with the logic. It runs once from the constructor and again after
// each changed signal, so it has to be repeatable and must not send edits back. Example: an
// unfinished lesson with an active plan at its limit, billed by hours, shows the toggle, the limit
// warning, the figures and the deduct card, but none of the subscription cards.
void LessonStudentDetailBottomSheet::refresh()
{
    const LessonStudentDetailLogic &logic = *m_logic;
    const bool finished = logic.isFinish();
    // Absence exists only for a finished lesson. It hides everything about billing and leaves the
    // banner and the reasons.
    const bool absent = finished && !logic.student().state;
    // Billing can be chosen only before the lesson is finished and with an active plan; afterwards
    // billingType() still decides which cards appear, just without the toggle.
    const bool withToggle = !finished && logic.subscriptionActive();
    const bool bySubscription = logic.billingType() == 1;

    refreshBanner();
    m_reasonSection->setVisible(absent);
    m_billingLabel->setVisible(!absent && withToggle);
    m_billingToggle->setVisible(!absent && withToggle);
    // The subscription cards and the hour cards exclude each other, as both depend on
    // bySubscription with opposite sign.
    const bool subscriptionBlock = !absent && bySubscription;
    m_activeCard->setVisible(subscriptionBlock && logic.subscriptionActive());
    m_hint->setVisible(subscriptionBlock && logic.subscriptionActive());
    m_simpleCard->setVisible(subscriptionBlock && !logic.subscriptionActive());
    m_limitCard->setVisible(!absent && withToggle && !bySubscription && logic.limitReached());
    m_statsCard->setVisible(!absent && !bySubscription);
    m_deductCard->setVisible(!absent && !bySubscription);

    for (StudentSheetParts::ReasonChip *chip : std::as_const(m_reasonChips))
        chip->setSelected(logic.selectedReasonLabel() == chip->label());
    // The check keeps the cursor in place while the tutor types, and ends the round trip from
    // field to logic and back.
    if (m_remark->text() != logic.remark())
        m_remark->setText(logic.remark());
    // The second argument turns false once the plan's limit is reached. The label carries the
    // current hours, so it has to be renewed on every change of them.
    m_billingToggle->setState(logic.billingType(), !logic.limitReached(),
                              L()->lessonBillingDeduct(HourText::withFraction(logic.deductHours())));
    refreshFigures();
    refreshSubscription();

    // The icon takes the ink of the button's text on either fill.
    const bool dark = AppTheme::isDark();
    // Absence swaps text, icon and look together. Both branches set all three, because a switch
    // back to signed in must undo everything the other one did.
    if (absent) {
        m_confirm->setText(L()->lessonConfirmAbsence());
        m_confirm->setIcon(
            LessonDetailGlyph::icon(LessonDetailGlyph::Shape::closeMark, AppTheme::onWarn(dark), 18));
        AppTheme::setLook(m_confirm, Look::alertWarnButton);
    } else {
        m_confirm->setText(L()->actionSave());
        m_confirm->setIcon(
            LessonDetailGlyph::icon(LessonDetailGlyph::Shape::check, AppTheme::onPrimary(dark), 18));
        AppTheme::setLook(m_confirm, Look::primaryButton);
    }
    // Showing and hiding sections changes sizeHint(), so the surrounding layout is told to ask for
    // it again.
    updateGeometry();
}

// Branches on the same flag as buildBanner(). For a finished lesson one accent, success or warn,
// colours the band, the disc and the switch, so they change together; for an unfinished one only
// the sentence depends on the plan.
void LessonStudentDetailBottomSheet::refreshBanner()
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    if (m_logic->isFinish()) {
        const bool signedIn = m_logic->student().state;
        const QColor accent = signedIn ? c.success : c.warn;
        m_banner->setTint(accent, 0.16);
        m_statusDisc->setState(accent, signedIn);
        m_statusTitle->setText(signedIn ? texts->posterSignedIn() : texts->posterNotSignedIn());
        AppTypography::setTone(m_statusTitle, signedIn ? TextTone::success : TextTone::warn);
        m_signSwitch->setState(signedIn, accent);
    } else {
        m_finishInfo->setText(m_logic->subscriptionActive() ? texts->lessonFinishInfo()
                                                            : texts->lessonFinishInfoDefault());
    }
}

// Writes the numbers through the logic's fmt(), so they share one format. The title also tells
// whether the hours are deducted now or only estimated.
void LessonStudentDetailBottomSheet::refreshFigures()
{
    const LessonStudentDetailLogic &logic = *m_logic;
    m_statTotal->setText(logic.fmt(logic.total()));
    m_statDone->setText(logic.fmt(logic.process()));
    m_statRemain->setText(logic.fmt(logic.remaining()));
    m_deductTitle->setText(logic.isFinish() ? L()->lessonDeductThisTime() : L()->lessonHoursEstimated());
    // The remainder after this lesson stays hidden while the statistics are loading.
    m_afterRemain->setVisible(!logic.statLoading());
    m_afterRemain->setText(L()->lessonAfterRemain(logic.fmt(logic.remainingAfter())));
    m_minus->setOffered(logic.canDecrease());
}

void LessonStudentDetailBottomSheet::refreshSubscription()
{
    // Both checks matter: the first protects the dereferences below and in the card's builder, the
    // second keeps a plan that isn't active from filling the card.
    if (!m_logic->activeSub() || !m_logic->subscriptionActive())
        return;
    // An empty box means the content hasn't been built yet; without the test every refresh would
    // stack another copy in the card.
    if (m_activeCardBox->count() == 0)
        m_activeCardBox->addWidget(buildSubscriptionActiveCard());
    const ActiveSubscription &plan = *m_logic->activeSub();
    const QString unit = SubscriptionLimit::unit(plan.limitType);
    m_limitTitle->setText(L()->lessonSubUnitUsedUp(unit));
    // Missing counts are written as 0.
    m_limitText->setText(L()->lessonSubUsedDeduct(int(plan.usedCount.value_or(0)), int(plan.limitCount.value_or(0))));
}

// Emits nothing when the logic can't supply a member, so the tap has no effect then and the sheet
// stays open. The primary colour is handed over as an argument, which keeps the theme lookup on
// this side.
void LessonStudentDetailBottomSheet::openProfile()
{
    if (const std::optional<Member> member = m_logic->profileMember(AppThemeColors::current().primary))
        Q_EMIT profileRequested(*member);
}

// Runs the sheet from opening to result. The student comes by value, so the coroutine has its own
// object whatever the caller does with theirs. The outcome is either a map, from confirm or
// remove, or nullopt when the sheet yields no value.
QCoro::Task<std::optional<QVariantMap>> LessonStudentDetailBottomSheet::show(QWidget *context,
                                                                           LessonMemberStateEntity student,
                                                                           bool isFinish, qint64 lessonStartMs)
{
    // The sheet edits a copy: nothing it writes reaches the lesson's own record.
    LessonMemberStateEntity copy = LessonMemberStateEntity::fromJson(student.toJson());
    // Created without a parent and handed to the ModalSheet on the next line.
    auto *card = new LessonStudentDetailBottomSheet(std::move(copy), isFinish, lessonStartMs, Clock::system());
    auto *sheet = new ModalSheet(context, card);
    // The sheet is the context object, so this connection ends with it and the captured pointer
    // isn't used after the sheet is gone.
    connect(card, &LessonStudentDetailBottomSheet::finished, sheet,
            [sheet](const QVariantMap &result) { sheet->finish(result); });
    connect(card, &LessonStudentDetailBottomSheet::cancelled, sheet, &ModalSheet::dismiss);
    // Opening the profile gives up the edits: the sheet is dismissed first, as with cancel, and
    // then the member's page opens.
    connect(card, &LessonStudentDetailBottomSheet::profileRequested, sheet, [sheet](const Member &member) {
        sheet->dismiss();
        MemberDetailPage::openWithoutHours(member);
    });
    // The coroutine is suspended here until the sheet has an outcome, while the event loop keeps
    // running.
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    // An empty map is still a result, distinct from the nullopt above.
    co_return value->toMap();
}
#include "moc_lesson_student_detail_bottom_sheet.cpp"
