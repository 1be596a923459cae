/*
 * Shows one lesson's note as a bar above a loadable, scrolling column of cards, with the data held
 * in a LessonNoteLogic. Edits, taps and retries go from the widgets to the logic, which answers
 * with a refresh id; refresh() maps that id to the widgets to be updated. The cards are built
 * once, at the first successful load, because they take their texts and feedback rows from the
 * logic while being built. The back button and Escape both lead to leave(), which waits for the
 * logic's answer before closing.
 */
#include "ui/lesson/lesson_note/lesson_note_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson/lesson_note/lesson_note_logic.h"
#include "ui/lesson/lesson_note/note_bind_tip.h"
#include "ui/lesson/lesson_note/note_feedback_row.h"
#include "ui/lesson/lesson_note/note_image_viewer.h"
#include "ui/lesson/lesson_note/note_media_strip.h"
#include "ui/lesson/lesson_note/note_section_card.h"
#include "ui/lesson/lesson_note/note_text_field.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/scroll_column.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
using Section = LessonNoteLogic::Section;

NoteSectionCard::Content sectionContent(Section section)
{
    const auto texts = L();
    const QString key = LessonNoteLogic::sectionKey(section);
    switch (section) {
    case Section::content:
        return {key, QStringLiteral("📖"), texts->noteTeachingContent(), texts->noteTeachingHint(), 500, false};
    case Section::homework:
        return {key, QStringLiteral("📝"), texts->noteHomework(), texts->noteHomeworkHint(), 300, false};
    case Section::nextPlan:
        return {key, QStringLiteral("📅"), texts->noteNextPlan(), texts->noteNextPlanHint(), 300, false};
    case Section::privateMemo:
        return {key, QStringLiteral("🔒"), texts->noteTeacherMemo(), texts->noteMemoHint(), 500, true};
    }
    // Reached only by a value outside the four sections, which the cast from int in buildSection()
    // would let through.
    return {};
}

QWidget *lessonNotePageCard(const QString &name, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    AppTheme::setLook(box, Look::card);
    return box;
}
} // namespace

// The order matters: refresh() uses the bar, the done button and the body, so they exist before
// the signals are connected, and the signals are connected before onInit() so that a refresh it
// emits is not lost. The last refresh() shows the logic's current state even if onInit() emitted
// nothing.
LessonNotePage::LessonNotePage(const QVariantMap &arguments, QWidget *parent)
    : Page(parent)
    , m_logic(new LessonNoteLogic(this))
{
    setObjectName(QStringLiteral("lessonNotePage"));
    AppTheme::setLook(this, Look::page);

    m_bar = new AppBar(QString(), this);
    connect(m_bar, &AppBar::backRequested, this, [this] { leave(); });
    m_done = new QPushButton(L()->commonDone(), m_bar);
    m_done->setObjectName(QStringLiteral("noteDone"));
    m_done->setCursor(Qt::PointingHandCursor);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited. The result comes back through refreshRequested and closeRequested.
    connect(m_done, &QPushButton::clicked, this, [this] { m_logic->onDone(); });
    m_bar->addAction(m_done);

    m_scroll = ScrollColumn::area();
    m_scroll->setObjectName(QStringLiteral("noteScroll"));
    // The scroll area is still empty here; refresh() gives it its content after the first
    // successful load.
    m_body = new LoadStateLayout(m_scroll, nullptr, this);
    m_body->setRetryable(true);
    connect(m_body, &LoadStateLayout::retryRequested, m_logic, [this] { m_logic->loadNote(); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_body, 1);

    connect(m_logic, &LessonNoteLogic::refreshRequested, this, &LessonNotePage::refresh);
    connect(m_logic, &LessonNoteLogic::closeRequested, this, [this] { close(); });
    connect(this, &Page::closed, m_logic, &LessonNoteLogic::onClose);
    m_logic->onInit(arguments);
    refresh(LessonNoteLogic::pageId);
}

LessonNotePage::~LessonNotePage() = default;

// The question about unsaved changes is answered later, but this method has to answer now. With
// changes it therefore refuses and starts leave(), which closes the page itself once the logic
// agrees. An unchanged note may close at once.
bool LessonNotePage::mayClose()
{
    if (!m_logic->isDirty())
        return true;
    leave();
    return false;
}

QCoro::Task<void> LessonNotePage::leave()
{
    // While one question is pending, a second back press or Escape ends here instead of asking
    // again.
    if (m_leaving || isClosed())
        co_return;
    // The page may be destroyed while the question is open. The guarded pointer lives in the
    // coroutine's frame, so it can be checked after the await before any member is touched.
    QPointer<LessonNotePage> self(this);
    m_leaving = true;
    const bool mayLeave = co_await m_logic->onWillPop();
    if (!self)
        co_return;
    // Cleared for either answer, so that after choosing to stay the next attempt asks again.
    m_leaving = false;
    if (mayLeave)
        close();
}

void LessonNotePage::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed here and not passed on to Page, so it takes the same route as the back
    // button.
    if (event->key() == Qt::Key_Escape) {
        leave();
        return;
    }
    Page::keyPressEvent(event);
}

void LessonNotePage::refresh(const QString &id)
{
    if (id == LessonNoteLogic::pageId) {
        m_body->setState(m_logic->loadState());
        // A page refresh can come more than once. Building again would make setWidget() delete the
        // old content while m_sections and m_rows still listed its cards and rows, with the new
        // ones appended behind them.
        if (m_logic->loadState() == LoadState::State_Success && !m_built) {
            m_scroll->setWidget(buildContent());
            m_built = true;
        }
        refreshBar();
        // Has to follow the build: before it m_sections is empty and the loop in refreshMedia()
        // does nothing, so the loaded media would not appear.
        refreshMedia();
    } else if (id == LessonNoteLogic::barId) {
        refreshBar();
    } else if (id == LessonNoteLogic::mediaId) {
        refreshMedia();
    } else if (id == LessonNoteLogic::tipId) {
        // The tip exists only once the content is built; an earlier change is picked up by
        // buildContent().
        if (m_tip)
            m_tip->setVisible(m_logic->showBindTip());
    } else if (id == LessonNoteLogic::ratingId) {
        // Rows and feedbacks are paired by index, and both sizes bound the loop. Before the build,
        // or without students, there are no rows and nothing happens. Only the stars are updated;
        // a comment field being typed in is left alone.
        for (int row = 0; row < m_rows.size() && row < m_logic->feedbacks().size(); ++row)
            m_rows[row]->setRating(m_logic->feedbacks().at(row).rating);
    }
}

void LessonNotePage::refreshBar()
{
    m_bar->setTitle(m_logic->title());
    // Primary while there are unsaved changes; inactive while a save or an upload runs.
    AppTheme::setLook(m_done, m_logic->isDirty() ? Look::strongTextButton : Look::subtleTextButton);
    m_done->setEnabled(m_logic->canFinish());
}

void LessonNotePage::refreshMedia()
{
    // Each card carries its section key as a dynamic property, set in buildSection(), and receives
    // just the items filed under that key.
    for (NoteSectionCard *section : std::as_const(m_sections))
        section->mediaStrip()->setItems(m_logic->mediaFor(section->property("sectionKey").toString()));
}

QWidget *LessonNotePage::buildContent()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("noteContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 24);
    column->setSpacing(12);
    column->addWidget(buildCourseCard(content));
    // Whether there are students is passed once, at build time; a later refresh changes only the
    // tip's visibility.
    m_tip = new NoteBindTip(!m_logic->feedbacks().isEmpty(), content);
    m_tip->setVisible(m_logic->showBindTip());
    connect(m_tip, &NoteBindTip::bindRequested, m_logic, &LessonNoteLogic::goToFirstStudentDetail);
    connect(m_tip, &NoteBindTip::closeRequested, m_logic, &LessonNoteLogic::dismissBindTip);
    column->addWidget(m_tip);
    column->addWidget(buildSection(int(Section::content), content));
    column->addWidget(buildSection(int(Section::homework), content));
    column->addWidget(buildFeedbackCard(content));
    column->addWidget(buildSection(int(Section::nextPlan), content));
    column->addWidget(buildSection(int(Section::privateMemo), content));
    // Takes up spare height, so that the cards stay at the top when the window is taller than the
    // content.
    column->addStretch(1);
    return content;
}

QWidget *LessonNotePage::buildCourseCard(QWidget *parent)
{
    auto *box = lessonNotePageCard(QStringLiteral("noteCourseCard"), parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    auto *title = new ElidedLabel(QString(), box);
    title->setObjectName(QStringLiteral("noteLessonTitle"));
    title->setFullText(m_logic->lessonTitle());
    AppTypography::setRole(title, TextRole::bodyStrong);
    column->addWidget(title);
    auto *time = new ElidedLabel(QString(), box);
    time->setObjectName(QStringLiteral("noteLessonTime"));
    time->setFullText(m_logic->lessonTimeStr());
    AppTypography::setRole(time, TextRole::caption, TextTone::mute);
    column->addWidget(time);
    return box;
}

NoteSectionCard *LessonNotePage::buildSection(int index, QWidget *parent)
{
    const auto section = Section(index);
    auto *view = new NoteSectionCard(sectionContent(section), parent);
    // refreshMedia() reads this property by the same name; without it the strip would be asked for
    // the items of an empty key.
    view->setProperty("sectionKey", LessonNoteLogic::sectionKey(section));
    // Filled before the edited signal is connected, so putting in the loaded text cannot reach
    // setText() and mark the note as changed.
    view->field()->setTextQuietly(m_logic->text(section));
    connect(view->field(), &NoteTextField::edited, m_logic,
            [this, section](const QString &text) { m_logic->setText(section, text); });
    connect(view->mediaStrip(), &NoteMediaStrip::tapped, this, [this](const LessonNoteLogic::MediaRef &item) {
        // The failed state is tested first, so a failed image is uploaded again even if it has an
        // address to show. Otherwise only mediaType 0 with a non-empty address opens the viewer; a
        // tap on an item of mediaType 1, or on one without an address, does nothing.
        if (item->uploadStatus == LessonNoteMediaItem::UploadStatus::failed)
            m_logic->retryMedia(item);
        else if (item->mediaType == 0 && item->mediaUrl && !item->mediaUrl->isEmpty())
            NoteImageViewer::show(this, *item->mediaUrl);
    });
    connect(view->mediaStrip(), &NoteMediaStrip::longPressed, m_logic,
            [this](const LessonNoteLogic::MediaRef &item) { m_logic->deleteMedia(item); });
    m_sections.append(view);
    return view;
}

QWidget *LessonNotePage::buildFeedbackCard(QWidget *parent)
{
    auto *box = lessonNotePageCard(QStringLiteral("noteFeedbackCard"), parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *icon = new QLabel(QStringLiteral("⭐"), box);
    AppTypography::setRole(icon, TextRole::glyph);
    header->addWidget(icon);
    auto *title = new QLabel(L()->noteStudentPerformance(), box);
    AppTypography::setRole(title, TextRole::labelStrong);
    header->addWidget(title, 1);
    column->addLayout(header);
    // With no students the card ends after this line of text and m_rows stays empty.
    if (m_logic->feedbacks().isEmpty()) {
        auto *none = new QLabel(L()->noteNoStudents(), box);
        none->setObjectName(QStringLiteral("noteNoStudents"));
        none->setAlignment(Qt::AlignCenter);
        AppTypography::setRole(none, TextRole::bodySmall, TextTone::mute);
        column->addWidget(none);
        return box;
    }
    const QStringList phrases = LessonNoteLogic::feedbackPhrases();
    for (int row = 0; row < m_logic->feedbacks().size(); ++row) {
        auto *view = new NoteFeedbackRow(m_logic->feedbacks().at(row), phrases, box);
        // The row number is captured by value and serves as the student's identity in the logic,
        // so the feedback list must keep its order for as long as these rows exist.
        connect(view, &NoteFeedbackRow::starTapped, m_logic, [this, row](int star) { m_logic->setRating(row, star); });
        connect(view, &NoteFeedbackRow::commentEdited, m_logic,
                [this, row](const QString &comment) { m_logic->setComment(row, comment); });
        // The logic owns the comment, so it inserts the phrase first and the view then shows the
        // result with the cursor behind the phrase. With the comment "ab", the phrase "xy" and
        // base 1, the field shows "axyb" with the cursor at 3; with base -1 it shows "abxy" with
        // the cursor at 4.
        connect(view, &NoteFeedbackRow::phraseTapped, this, [this, row, view](const QString &phrase, int base) {
            const int cursor = m_logic->insertFeedbackPhrase(row, phrase, base);
            view->setComment(m_logic->feedbacks().at(row).comment, cursor);
        });
        column->addWidget(view);
        // Appended in the order of the feedbacks, which keeps m_rows[row] matched to
        // feedbacks().at(row) in refresh().
        m_rows.append(view);
    }
    return box;
}
#include "moc_lesson_note_page.cpp"
