/*
 * Shows one lesson in a page and keeps the view in step with its controller. The constructor
 * creates and registers the controller, builds the fixed frame of bar, scroll area and finish
 * button, and connects everything before it hands over the arguments. From then on refresh reads
 * the load state and, once a lesson is loaded, replaces the scrolled content with a new one from
 * buildContent. Taps run from the content's widgets to the page's signals and on to the
 * controller, which comes back through refreshRequested and closeRequested. Closing or destroying
 * the page takes the controller out of the service locator again.
 */
#include "ui/lesson/lesson_detail/lesson_detail_page.h"

#include "core/app/constants.h"
#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "ui/lesson/lesson_detail/lesson_detail_card.h"
#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"
#include "ui/lesson/lesson_detail/lesson_detail_header.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_note/lesson_note_opener.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/scroll_column.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {
using lessonDetailPageShape = LessonDetailGlyph::Shape;

// The tooltip doubles as the accessible name, because a button with only an icon has no text a
// screen reader could announce.
QPushButton *barAction(lessonDetailPageShape shape, const QColor &ink, const QString &tooltip, const QString &name,
                       QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    AppTheme::setLook(button, Look::textButton);
    button->setIcon(LessonDetailGlyph::icon(shape, ink, 22));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A colour outside the palette has no name.
std::optional<QString> paletteName(const QColor &color)
{
    // The position in the palette is the key into colorNames, so both must keep the same order: a
    // match on the fourth colour gives 3 and the name stored under 3.
    const QList<QColor> palette = Constants::paletteColors();
    // Compared through rgba() because QColor's own equality also looks at the colour model and the
    // 16-bit components, so the same visible colour could count as different.
    const auto found = std::find_if(palette.cbegin(), palette.cend(),
                                    [&](const QColor &entry) { return entry.rgba() == color.rgba(); });
    if (found == palette.cend())
        return std::nullopt;
    return Constants::colorNames().value(found - palette.cbegin());
}
} // namespace

LessonDetailPage::LessonDetailPage(const QVariantMap &arguments, QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<LessonDetailLogic>())
{
    setObjectName(QStringLiteral("lessonDetailPage"));
    AppTheme::setLook(this, Look::page);
    ServiceLocator::instance().put(m_logic);
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();

    auto *bar = new AppBar(QString(), this);
    bar->backButton()->setIcon(LessonDetailGlyph::icon(lessonDetailPageShape::close, c.textPrimary, 22));
    bar->backButton()->setObjectName(QStringLiteral("lessonDetailClose"));
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    auto *remove = barAction(lessonDetailPageShape::bin, c.danger, texts->lessonDeleteTooltip(),
                             QStringLiteral("lessonDelete"), bar);
    auto *edit = barAction(lessonDetailPageShape::pencil, c.textPrimary, texts->lessonEditTooltip(),
                           QStringLiteral("lessonEdit"), bar);
    bar->addAction(remove);
    bar->addAction(edit);
    m_delete = remove;
    m_edit = edit;
    // Without a loaded lesson there is nothing to delete or edit.
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_logic->hasLesson())
            Q_EMIT deleteRequested();
    });
    connect(edit, &QPushButton::clicked, this, [this] {
        if (m_logic->hasLesson())
            Q_EMIT editRequested();
    });
    connect(this, &LessonDetailPage::deleteRequested, this, [this] { m_logic->deleteLesson(this); });

    m_scroll = ScrollColumn::area();
    m_scroll->setObjectName(QStringLiteral("lessonDetailScroll"));

    m_finish = new QPushButton(LessonDetailGlyph::icon(lessonDetailPageShape::check, AppTheme::onPrimary(AppTheme::isDark()), 20),
                               texts->lessonFinishBtn());
    m_finish->setObjectName(QStringLiteral("lessonFinish"));
    AppTheme::setLook(m_finish, Look::primaryButton);
    AppTypography::setRole(m_finish, TextRole::sheetTitle, TextTone::onPrimary);
    m_finish->setCursor(Qt::PointingHandCursor);
    m_finish->setFixedHeight(48);
    connect(m_finish, &QPushButton::clicked, this, &LessonDetailPage::finishRequested);
    connect(this, &LessonDetailPage::finishRequested, this, [this] { m_logic->finishLesson(); });

    auto *success = new QWidget;
    auto *successColumn = new QVBoxLayout(success);
    successColumn->setContentsMargins(0, 0, 0, 0);
    successColumn->setSpacing(0);
    // The stretch gives the scroll area all spare height. The finish button sits below it and
    // outside the scrolled content, so it stays in view and survives the rebuilds in refresh.
    successColumn->addWidget(m_scroll, 1);
    auto *finishBar = new QVBoxLayout;
    finishBar->setContentsMargins(16, 8, 16, 16);
    finishBar->addWidget(m_finish);
    successColumn->addLayout(finishBar);

    m_body = new LoadStateLayout(success, nullptr, this);
    m_body->setRetryable(true);
    // The controller is the context object here and in several connections below, so these end
    // when either it or the sender is destroyed.
    connect(m_body, &LoadStateLayout::retryRequested, m_logic.get(), [this] { m_logic->reload(); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_body, 1);

    // Editing entries (lesson_detail_edit.cpp).
    connect(this, &LessonDetailPage::editRequested, m_logic.get(), [this] { m_logic->modifyLessonBaseInfo(); });
    connect(this, &LessonDetailPage::colorRequested, m_logic.get(), [this] { m_logic->pickLessonColor(); });
    connect(this, &LessonDetailPage::tagsRequested, m_logic.get(), [this] { m_logic->showLessonTagPicker(); });
    connect(this, &LessonDetailPage::noteRequested, this, [this] {
        if (m_logic->hasLesson())
            LessonNoteOpener::open(*m_logic);
    });
    connect(m_logic.get(), &LessonDetailLogic::refreshRequested, this, &LessonDetailPage::refresh);
    connect(m_logic.get(), &LessonDetailLogic::closeRequested, this,
            [this](const QVariant &result) { close(result); });
    // The handle is kept so that the destructor can cut exactly this connection. onClose runs
    // before release, while the controller can still be found in the locator.
    m_onClosed = connect(this, &Page::closed, this, [this] {
        m_logic->onClose();
        release();
    });
    connectStudents();
    // Puts body and buttons into the state of the fresh controller, so delete and edit are not
    // left enabled before a lesson is there. onInit has to come last: a redraw or close it asks
    // for reaches the page only through the connections made above.
    refresh(LessonDetailLogic::pageId);
    m_logic->onInit(arguments);
}

LessonDetailPage::~LessonDetailPage()
{
    // Page's destructor still announces the close, when this part of the page is gone.
    disconnect(m_onClosed);
    release();
}

// Runs on close and again from the destructor; by then the locator no longer holds this controller
// and the second call does nothing. m_logic still keeps the controller alive for the page itself.
void LessonDetailPage::release()
{
    // A newer detail may have taken the place meanwhile.
    if (locate<LessonDetailLogic>() == m_logic.get())
        ServiceLocator::instance().remove<LessonDetailLogic>();
}

void LessonDetailPage::keyPressEvent(QKeyEvent *event)
{
    // Escape closes without a result and is not passed to the base class; other keys are.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    Page::keyPressEvent(event);
}

// The id is ignored: whichever part asked, the whole page is redrawn.
void LessonDetailPage::refresh(const QString &)
{
    const LoadState state = m_logic->loadState();
    m_body->setState(state);
    // Hidden in every state but success, and again as soon as the lesson is finished.
    m_finish->setVisible(state == LoadState::State_Success && !m_logic->isFinish());
    const bool loaded = state == LoadState::State_Success && m_logic->hasLesson();
    m_delete->setEnabled(loaded);
    m_edit->setEnabled(loaded);
    // Guards buildContent, which dereferences the current lesson. The content built last stays in
    // the scroll area meanwhile.
    if (state != LoadState::State_Success || !m_logic->hasLesson())
        return;
    // Read before the old content is taken out, since an empty scroll area has no range left to
    // hold the position.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The ad belongs to the controller, not to the content rebuilt here.
    if (auto *ad = qobject_cast<QWidget *>(m_logic->nativeAd()))
        ad->setParent(nullptr);
    // A tap inside the content may be what asked for the redraw: its widget goes once the tap
    // is handled, not under it.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    // The ad was detached above, so buildContent can place the same widget in the new content and
    // the deletion of the old one does not take it along.
    m_scroll->setWidget(buildContent());
    // The scroll bar clamps the value to its range at this moment: an old offset of 600 with a new
    // maximum of 450 ends at 450.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Needs a loaded lesson, which refresh checks first. The returned widget has no parent; it belongs
// to the scroll area once setWidget has taken it.
QWidget *LessonDetailPage::buildContent()
{
    const LessonDetailLogic &logic = *m_logic;
    const NewLessonEntity &lesson = *logic.curLesson();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("lessonDetailContent"));

    LessonDetailHeader::Content header;
    header.color = lesson.color;
    header.title = logic.getLessonTitle();
    header.timeText = logic.getLessonTimeStr();
    header.repeatSummary = logic.getLessonRecurrentRuleStr();
    header.finished = logic.isFinish();
    header.finishUnconfirmed = logic.finishUnconfirmed();
    header.confirming = logic.isConfirming();

    LessonDetailCard::Content card;
    card.tags = logic.lessonTags();
    card.color = lesson.color;
    card.colorName = paletteName(lesson.color);
    const QColor primary = AppThemeColors::current().primary;
    using Mark = LessonStudentChip::Mark;
    // One chip per state, in the same order, because studentRequested and studentRemoveRequested
    // carry an index into memberStates. Skipping or sorting entries here would make a tap act on
    // another student. An unset list gives no chips.
    for (const LessonMemberStateEntity &state : logic.memberStates().value_or(QList<LessonMemberStateEntity>())) {
        // Until the lesson is finished each chip offers removal, even for a student already signed
        // in; afterwards the mark tells signed in from not signed in.
        const Mark mark = !logic.isFinish() ? Mark::remove
                          : state.state     ? Mark::signedIn
                                            : Mark::notSignedIn;
        card.students.append({state.name.value_or(QString()),
                              LessonDetailLogic::colorFromText(state.color).value_or(primary), mark,
                              state.isDeleted == 1});
    }
    auto *cardView = new LessonDetailCard(card, content);
    // The card's signals are chained to the page's own. They vanish with the card, so a rebuild
    // leaves no old connections to undo.
    connect(cardView, &LessonDetailCard::tagsTapped, this, &LessonDetailPage::tagsRequested);
    connect(cardView, &LessonDetailCard::colorTapped, this, &LessonDetailPage::colorRequested);
    connect(cardView, &LessonDetailCard::noteTapped, this, &LessonDetailPage::noteRequested);
    connect(cardView, &LessonDetailCard::addStudentTapped, this, &LessonDetailPage::addStudentRequested);
    connect(cardView, &LessonDetailCard::studentTapped, this, &LessonDetailPage::studentRequested);
    connect(cardView, &LessonDetailCard::studentRemoveRequested, this,
            &LessonDetailPage::studentRemoveRequested);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(8);
    column->addWidget(new LessonDetailHeader(header, content));
    // The side margins lie in a layout around the card only, which lets the header above span the
    // full width.
    auto *cardBox = new QVBoxLayout;
    cardBox->setContentsMargins(16, 0, 16, 0);
    cardBox->addWidget(cardView);
    column->addLayout(cardBox);
    // The ad slot takes no room at all while there is no ad.
    if (auto *ad = qobject_cast<QWidget *>(logic.nativeAd())) {
        auto *adBox = new QFrame(content);
        adBox->setObjectName(QStringLiteral("lessonDetailAd"));
        AppTheme::setLook(adBox, Look::card);
        auto *adLayout = new QVBoxLayout(adBox);
        adLayout->setContentsMargins(12, 12, 12, 12);
        // Adding the ad to this layout makes it a child of the content, which is why refresh must
        // detach it before the next rebuild.
        adLayout->addWidget(ad);
        auto *adMargin = new QVBoxLayout;
        adMargin->setContentsMargins(16, 0, 16, 0);
        adMargin->addWidget(adBox);
        column->addLayout(adMargin);
    }
    // Takes up spare height, so a short lesson stays at the top instead of being spread out.
    column->addStretch(1);
    return content;
}
#include "moc_lesson_detail_page.cpp"
