/*
 * Shows the assistant's chat: suggestions, a greeting, the messages and a composer.
 * AiScheduleConversation owns the messages and runs the requests; clicks and sent text go to it,
 * and its changed signal brings rebuild(). That compares the messages with those last shown, lists
 * their rows in m_rows and lets LazyRowColumn make the widgets on demand through makeRow().
 * Editing a draft or choosing students opens a sheet in a coroutine, which sends the result back
 * as a patch. While the conversation is busy, marked buttons, suggestions and the composer are
 * held.
 */
#include "ui/ai_schedule/ai_schedule_page.h"

#include "core/ai/ai_member_display.h"
#include "core/ai/ai_schedule_suggestions.h"
#include "core/app/app_clipboard.h"
#include "core/app/clock.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/icu_date_format.h"
#include "ui/ai_schedule/ai_lesson_action_card.h"
#include "ui/ai_schedule/ai_lesson_candidate_frame.h"
#include "ui/ai_schedule/ai_schedule_card_parts.h"
#include "ui/ai_schedule/ai_schedule_conversation.h"
#include "ui/ai_schedule/ai_schedule_draft_card.h"
#include "ui/ai_schedule/ai_schedule_draft_editor.h"
#include "ui/ai_schedule/ai_schedule_member_picker.h"
#include "ui/ai_schedule/ai_schedule_glyph.h"
#include "ui/dialog/dialog_card.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/lazy_row_column.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/wrapped_text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int aiPageBubbleWidth = 296;
// The chat keeps a readable width on a wide window.
constexpr int aiPageColumnWidth = 800;
constexpr int aiPageLongPressMs = 500;
// Set on each bubble with its plain text; eventFilter() reads it to tell which widgets can be
// copied by a long press.
const char *const aiPageCopyProperty = "aiCopyText";
// Marks a button that was enabled when its row was made. holdButtons() switches only marked
// buttons, so it cannot enable one that the card had disabled.
const char *const aiPageHeldProperty = "aiHeldWhileBusy";

// While any operation runs a card's buttons would do nothing, so they show disabled; opening
// a created lesson still works. The buttons the card itself leaves disabled stay so.
void aiPageMarkHeldButtons(QWidget *row)
{
    for (QAbstractButton *button : row->findChildren<QAbstractButton *>()) {
        if (button->objectName() != QLatin1String("ai-view-created-lesson") && button->isEnabled())
            button->setProperty(aiPageHeldProperty, true);
    }
}

// The gap below a row of the message list, from its kind's lowest two bits.
enum AiPageGap { aiPageNoGap, aiPagePieceGap, aiPageMessageGap };

// A square button showing only a drawn icon; the tooltip names it.
QPushButton *aiPageIconButton(const QString &name, const QString &tooltip, AiScheduleGlyph::Shape shape,
                              const QColor &ink, Look look, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    // The button carries no text, so a screen reader needs the name given here.
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(button, look);
    button->setIcon(AiScheduleGlyph::icon(shape, ink, 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(40, 40);
    return button;
}

// The assistant's mark: a sparkle on a soft square.
QWidget *aiPageAvatar(const AppThemeColors &colors, QWidget *parent)
{
    auto *avatar = new QFrame(parent);
    avatar->setObjectName(QStringLiteral("aiAssistantAvatar"));
    avatar->setFixedSize(34, 34);
    // The id selector keeps the style on the frame itself; a rule without a selector would reach
    // the glyph inside as well.
    avatar->setStyleSheet(QStringLiteral("#aiAssistantAvatar { background: %1; border-radius: 10px; }")
                              .arg(AppTheme::cssColor(colors.primarySoft)));
    auto *centre = new QHBoxLayout(avatar);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(new AiScheduleGlyph::View(AiScheduleGlyph::Shape::sparkle, colors.primary, 18, avatar),
                      0, Qt::AlignCenter);
    return avatar;
}

// The avatar at the top left of an assistant row.
QHBoxLayout *aiPageAssistantRow(const AppThemeColors &colors, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(aiPageAvatar(colors, parent), 0, Qt::AlignTop);
    return row;
}

// The open draft is still this draft in this version, open for edits.
bool aiPageStillOpen(const AiScheduleConversation &conversation, const AiScheduleDraftV2 &draft)
{
    // A draft that was replaced, edited to another version or left the draft status counts as no
    // longer open.
    const std::optional<AiScheduleDraftV2> &open = conversation.activeDraft();
    return open && open->draftId() == draft.draftId() && open->version() == draft.version()
        && open->status() == AiScheduleDraftV2::statusDraft;
}

// The sheet for one unmatched name: a row per student, finishing with the student's id.
ModalSheet *aiPageSlotSheet(QWidget *anchor, const AiDraftMemberSlotV2 &slot, const QList<AiMemberV2> &offered)
{
    auto *panel = new DialogCard(QStringLiteral("aiSlotMemberSheet"), 480);
    auto *column = new QVBoxLayout(panel);
    auto *heading = new QLabel(L()->aiUnresolvedStudent(slot.inputName()), panel);
    heading->setObjectName(QStringLiteral("aiSlotMemberTitle"));
    AppTypography::setRole(heading, TextRole::alertTitle);
    column->addWidget(heading);
    // Made before the rows because their click handlers capture it. It is also the context of
    // those connections, so they end with the sheet.
    auto *sheet = new ModalSheet(anchor, panel);
    for (const AiMemberV2 &member : offered) {
        auto *row = new QPushButton(aiMemberDisplayLabel(member, offered), panel);
        row->setObjectName(QStringLiteral("ai-member-option-") + member.id());
        AppTheme::setLook(row, Look::plainTextButton);
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, id = member.id()] { sheet->finish(id); });
        column->addWidget(row);
    }
    return sheet;
}
} // namespace

AiSchedulePage::AiSchedulePage(const std::optional<QString> &scheduleId, QWidget *parent)
    : Page(parent)
    , m_conversation(new AiScheduleConversation(scheduleId, Clock::system(), this))
{
    setObjectName(QStringLiteral("aiSchedulePage"));
    const AppThemeColors &colors = AppThemeColors::of(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(L()->aiScheduleTitle(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    layout->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("aiMessageList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    QVBoxLayout *column = ScrollColumn::column(content, aiPageColumnWidth, {}, 12);
    column->setContentsMargins(16, 12, 16, 12);
    m_suggestions = new QWidget(content);
    m_suggestions->setObjectName(QStringLiteral("ai-schedule-suggestions"));
    // The layout installs itself on its parent; rebuildSuggestions() reaches it again through
    // layout().
    new FlowLayout(m_suggestions, 8, 8);
    column->addWidget(m_suggestions);
    QHBoxLayout *greeting = aiPageAssistantRow(colors, content);
    greeting->addWidget(bubble(L()->aiScheduleIntroTitle() + QLatin1Char('\n') + L()->aiScheduleIntroBody(), false));
    greeting->addStretch(1);
    column->addLayout(greeting);
    // A long chat, or an answer listing hundreds of lessons, makes only the rows near the view.
    m_messageRows = new LazyRowColumn(m_scroll, content);
    m_messageRows->setObjectName(QStringLiteral("aiMessageRows"));
    m_messageRows->setReleaseLater(true);
    // A row's kind is its piece times four plus its gap, so piece 2 at the end of a message has
    // kind 2 * 4 + 2 = 10. Kinds with aiPageNoGap get no entry. The loop relies on Piece::cards
    // being the last piece; one added after it would have no gaps set.
    for (int piece = 0; piece <= int(Piece::cards); ++piece) {
        m_messageRows->setGapAfter(piece * 4 + aiPagePieceGap, 8);
        m_messageRows->setGapAfter(piece * 4 + aiPageMessageGap, 12);
    }
    column->addWidget(m_messageRows);

    // Not part of the lazy rows: it stays below the last message and is only shown or hidden by
    // rebuild().
    m_thinking = new QWidget(content);
    m_thinking->setObjectName(QStringLiteral("ai-thinking-message"));
    QHBoxLayout *thinkingRow = aiPageAssistantRow(colors, m_thinking);
    m_thinking->setLayout(thinkingRow);
    thinkingRow->setContentsMargins(0, 0, 0, 0);
    auto *thinkingBubble = new QFrame(m_thinking);
    thinkingBubble->setObjectName(QStringLiteral("aiThinkingBubble"));
    thinkingBubble->setStyleSheet(QStringLiteral("#aiThinkingBubble { background: %1; border: 1px solid %2;"
                                                 " border-radius: 16px; border-top-left-radius: 5px; }")
                                      .arg(AppTheme::cssColor(colors.surface), AppTheme::cssColor(colors.border)));
    auto *thinkingInner = new QHBoxLayout(thinkingBubble);
    thinkingInner->setContentsMargins(12, 4, 4, 4);
    thinkingInner->setSpacing(8);
    auto *spinner = new Spinner(16, 2, thinkingBubble);
    spinner->setColor(colors.primary);
    thinkingInner->addWidget(spinner);
    auto *thinkingText = new QLabel(L()->aiChatThinking(), thinkingBubble);
    AppTypography::setRole(thinkingText, TextRole::bodySmall, TextTone::sub);
    thinkingInner->addWidget(thinkingText);
    auto *cancelThinking = new QPushButton(L()->actionCancel(), thinkingBubble);
    cancelThinking->setObjectName(QStringLiteral("ai-cancel-thinking"));
    AppTheme::setLook(cancelThinking, Look::textButton);
    connect(cancelThinking, &QPushButton::clicked, this, [this] { cancelRequest(); });
    thinkingInner->addWidget(cancelThinking);
    thinkingRow->addWidget(thinkingBubble);
    thinkingRow->addStretch(1);
    m_thinking->hide();
    column->addWidget(m_thinking);
    column->addStretch(1);
    m_scroll->setWidget(content);
    QScrollBar *scrollBar = m_scroll->verticalScrollBar();
    // The range changes whenever rows are laid out or grow, so this keeps the view at the end
    // after scrollToBottom() without knowing when the layout is done.
    connect(scrollBar, &QScrollBar::rangeChanged, this, [this, scrollBar](int, int maximum) {
        if (m_followEnd && isVisible())
            scrollBar->setValue(maximum);
    });
    // Emitted for the tutor's own scrolling but not for setValue(), so the automatic move above
    // does not switch the following off.
    connect(scrollBar, &QScrollBar::actionTriggered, this, [this] { m_followEnd = false; });
    layout->addWidget(m_scroll, 1);

    auto *composer = new QFrame(this);
    composer->setObjectName(QStringLiteral("aiComposer"));
    composer->setStyleSheet(QStringLiteral("#aiComposer { background: %1; border-top: 1px solid %2; }")
                                .arg(AppTheme::cssColor(colors.surface), AppTheme::cssColor(colors.border)));
    QVBoxLayout *composerColumn = ScrollColumn::column(composer, aiPageColumnWidth, {}, 6);
    composerColumn->setContentsMargins(16, 8, 16, 10);
    auto *privacyRow = new QHBoxLayout;
    privacyRow->setSpacing(4);
    privacyRow->addWidget(new AiScheduleGlyph::View(AiScheduleGlyph::Shape::shield, colors.textMute, 12, composer));
    auto *privacy = new ElidedLabel(L()->aiPrivacyNotice(), composer);
    privacy->setObjectName(QStringLiteral("ai-privacy-notice"));
    AppTypography::setRole(privacy, TextRole::micro, TextTone::mute);
    privacyRow->addWidget(privacy, 1);
    composerColumn->addLayout(privacyRow);
    auto *inputRow = new QHBoxLayout;
    m_input = new QPlainTextEdit(composer);
    m_input->setObjectName(QStringLiteral("ai-chat-input"));
    m_input->setTabChangesFocus(true);
    m_input->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 12px;"
                                          " padding: 2px 6px; }"
                                          " QPlainTextEdit:focus { border: 2px solid %3; padding: 1px 5px; }")
                               .arg(AppTheme::cssColor(colors.surface2), AppTheme::cssColor(colors.border),
                                    AppTheme::cssColor(AppTheme::focusRing(AppTheme::isDark()))));
    AppTypography::setRole(m_input, TextRole::bodySmall);
    m_input->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The filter catches Return before the editor would turn it into a new line.
    m_input->installEventFilter(this);
    inputRow->addWidget(m_input, 1);
    m_send = aiPageIconButton(QStringLiteral("ai-send-prompt"), L()->aiChatSend(), AiScheduleGlyph::Shape::send,
                              AppTheme::onPrimary(AppTheme::isDark()), Look::primaryButton, composer);
    m_voice = aiPageIconButton(QStringLiteral("ai-switch-to-voice"), L()->aiChatSwitchToVoice(),
                               AiScheduleGlyph::Shape::microphone, colors.textSub, Look::plainTextButton, composer);
    m_cancel = aiPageIconButton(QStringLiteral("ai-cancel-prompt"), L()->actionCancel(), AiScheduleGlyph::Shape::close,
                                colors.textSub, Look::plainTextButton, composer);
    // Aligned to the bottom so that the buttons stay beside the last line when the input grows to
    // several lines.
    for (QPushButton *button : {m_send, m_voice, m_cancel})
        inputRow->addWidget(button, 0, Qt::AlignBottom);
    composerColumn->addLayout(inputRow);
    layout->addWidget(composer);

    m_copiedNotice = new QLabel(L()->aiChatCopied(), this);
    m_copiedNotice->setObjectName(QStringLiteral("aiCopiedNotice"));
    m_copiedNotice->setAlignment(Qt::AlignCenter);
    m_copiedNotice->setStyleSheet(QStringLiteral("background: rgba(0,0,0,180); color: white; padding: 8px 16px; border-radius: 8px;"));
    m_copiedNotice->hide();

    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_input->toPlainText();
        // setPlainText() emits textChanged again, and that inner call stores the cut text and
        // updates the composer. The outer call must return, or it would store the long text over
        // it.
        if (text.size() > inputLimit) {
            // Cut what was pasted beyond the limit, keeping the cursor at the end.
            m_input->setPlainText(text.left(inputLimit));
            m_input->moveCursor(QTextCursor::End);
            return;
        }
        m_conversation->composerText = text;
        updateComposer();
    });
    connect(m_send, &QPushButton::clicked, this, [this] { sendComposer(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelRequest(); });
    // Voice input is answered with a notice that it is not supported. The busy check covers a
    // click that comes in while an operation runs.
    connect(m_voice, &QPushButton::clicked, this, [this] {
        if (m_conversation->busy())
            return;
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(L()->aiVoiceUnsupported());
    });
    connect(m_conversation, &AiScheduleConversation::changed, this, [this] { rebuild(); });
    connect(m_conversation, &AiScheduleConversation::composerTextChanged, this, [this](const QString &text) {
        // Setting the same text again would throw the cursor to the end and clear the undo history
        // in the middle of typing.
        if (m_input->toPlainText() == text)
            return;
        m_input->setPlainText(text);
        m_input->moveCursor(QTextCursor::End);
    });
    connect(m_conversation, &AiScheduleConversation::toastRequested, this, [](const QString &text) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(text);
    });
    connect(m_conversation, &AiScheduleConversation::errorToastRequested, this, [](const QString &text) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showError(text);
    });
    connect(m_conversation, &AiScheduleConversation::scrollToBottomRequested, this, [this] { scrollToBottom(); });
    // The connection is kept so that the destructor can cut it. m_closed records that the
    // conversation has been closed, so the destructor does not close it a second time.
    m_onClosed = connect(this, &Page::closed, this, [this] {
        m_closed = true;
        m_conversation->close();
    });

    // The history is restored before the first rebuild(), so its messages are in the first set of
    // rows. The signals are connected above, so whatever these calls announce reaches the page.
    m_conversation->restoreHistory();
    rebuild();
    m_conversation->loadSuggestionMembers();
}

AiSchedulePage::~AiSchedulePage()
{
    // Page's destructor announces the close after this part is gone.
    disconnect(m_onClosed);
    // Covers a page that is destroyed without having been closed.
    if (!m_closed)
        m_conversation->close();
}

bool AiSchedulePage::supportsLocale(const QLocale &locale)
{
    // QLocale already holds the canonical codes and fills in the script a region implies.
    if (locale.language() != QLocale::Chinese)
        return false;
    if (locale.script() == QLocale::TraditionalHanScript)
        return false;
    const QLocale::Territory territory = locale.territory();
    // Needed besides the script test: simplified Chinese with Hong Kong as its region passes that
    // one and is turned down here.
    return territory != QLocale::Taiwan && territory != QLocale::HongKong
        && territory != QLocale::Macao;
}

// Ends at once when there is no navigator; otherwise it waits for the page's result, so a caller
// can await the end of the chat.
QCoro::Task<void> AiSchedulePage::open(std::optional<QString> scheduleId)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return;
    auto *page = new AiSchedulePage(scheduleId);
    co_await navigator->pushPageForResult(page);
}

// Makes a label as wide as its longest line needs, up to aiPageBubbleWidth, with the flattened
// corner on the sender's side. It carries its text as a property and sends its events through
// eventFilter(), which together give the long-press copy.
QWidget *AiSchedulePage::bubble(const QString &text, bool isUser)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    const QString css = isUser
        ? QStringLiteral("background: %1; color: %2; padding: 10px 12px; border-radius: 16px;"
                         " border-top-right-radius: 5px;")
              .arg(AppTheme::cssColor(colors.primary), AppTheme::cssColor(AppTheme::onPrimary(AppTheme::isDark())))
        : QStringLiteral("background: %1; color: %2; border: 1px solid %3; padding: 10px 12px;"
                         " border-radius: 16px; border-top-left-radius: 5px;")
              .arg(AppTheme::cssColor(colors.surface), AppTheme::cssColor(colors.textPrimary), AppTheme::cssColor(colors.border));
    // A short text gets a bubble of its own width: measured in the font and padding the
    // bubble will have once styled (found once per style).
    auto probed = m_bubbleProbes.constFind(css);
    if (probed == m_bubbleProbes.cend()) {
        QLabel probe;
        AppTypography::setRole(&probe, TextRole::bodySmall);
        probe.setStyleSheet(css);
        // A style sheet takes effect when the widget is polished. Forcing it here makes the font
        // and margins read below the styled ones, although the probe is never shown.
        probe.ensurePolished();
        const QMargins chrome = probe.contentsMargins();
        probed = m_bubbleProbes.insert(css, {probe.font(), chrome.left() + chrome.right() + 2 * probe.margin()});
    }
    const QFontMetrics metrics(probed->first);
    int natural = 0;
    // Lines are measured one by one, since the widest one sets the width of a text with line
    // breaks.
    for (const QString &line : text.split(QLatin1Char('\n')))
        natural = std::max(natural, metrics.horizontalAdvance(line));
    // One glyph of slack: the label's own wrapping measures a little wider than the advance.
    const int width = natural + probed->second + metrics.height();
    // With a text of 100 pixels, 24 of padding and border and a font height of 16, the bubble is
    // 140 wide; a line of 500 is held at 296 and wraps.
    auto *label = new WrappedTextLabel(std::min(aiPageBubbleWidth, width), this);
    // Without this a message that happens to contain markup could be shown as rich text instead of
    // as written.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setMaximumWidth(aiPageBubbleWidth);
    // Text selection is off, so a held press on the bubble means copying and nothing else.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setProperty(aiPageCopyProperty, text);
    label->setObjectName(isUser ? QStringLiteral("aiUserBubble") : QStringLiteral("aiAssistantBubble"));
    AppTypography::setRole(label, TextRole::bodySmall);
    label->setStyleSheet(css);
    label->installEventFilter(this);
    return label;
}

bool AiSchedulePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return sends, while Shift+Return goes on to the editor and makes a new line. During a
        // running answer Return is swallowed without sending, so it leaves no line break behind.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            if (!m_conversation->isGenerating())
                sendComposer();
            return true;
        }
    }
    const QVariant copyValue = watched->property(aiPageCopyProperty);
    if (copyValue.isValid()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The timer is a child of the bubble, so it goes away when the bubble is deleted. Its
            // object name is how the release branch finds it.
            auto *timer = new QTimer(watched);
            timer->setObjectName(QStringLiteral("aiLongPress"));
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, [this, text = copyValue.toString(), timer] {
                // Deleted later because this runs inside the timer's own signal.
                timer->deleteLater();
                copyText(text);
            });
            timer->start(aiPageLongPressMs);
        } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Leave) {
            for (QTimer *timer : watched->findChildren<QTimer *>(QStringLiteral("aiLongPress"), Qt::FindDirectChildrenOnly))
                timer->deleteLater();
        }
    }
    return Page::eventFilter(watched, event);
}

void AiSchedulePage::copyText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    try {
        AppClipboard::setText(trimmed);
    } catch (...) {
        // No notice is shown when the clipboard refuses the text, as it would claim a copy that
        // did not happen.
        return;
    }
    // The notice is in no layout, so it is sized and placed by hand: with a page height of 600 and
    // a notice of 34 its top is at 600 - 34 - 96 = 470. It is raised because it overlaps its
    // siblings.
    m_copiedNotice->adjustSize();
    m_copiedNotice->move((width() - m_copiedNotice->width()) / 2, height() - m_copiedNotice->height() - 96);
    m_copiedNotice->raise();
    m_copiedNotice->show();
    QTimer::singleShot(copiedNoticeMs, m_copiedNotice, &QWidget::hide);
}

void AiSchedulePage::cancelRequest()
{
    m_conversation->cancelGenerating();
    QPointer<QPlainTextEdit> input(m_input);
    // Focus is set one turn of the event loop later, once the effects of the cancelling on the
    // composer have been worked through, and only if the input is still there and visible.
    QTimer::singleShot(0, this, [input] {
        if (input && input->isVisible())
            input->setFocus();
    });
}

void AiSchedulePage::sendComposer()
{
    // send() gets no text here, so the conversation's composer text is first brought in line with
    // the input.
    m_conversation->composerText = m_input->toPlainText();
    m_conversation->send({});
}

void AiSchedulePage::rebuildSuggestions()
{
    QStringList names;
    for (const AiMemberV2 &member : m_conversation->suggestionMembers())
        names.append(member.name());
    const QStringList texts = buildAiScheduleSuggestions(names, *L());
    // The chips are replaced only when their texts differ, because rebuild() runs on every change
    // of the conversation.
    if (texts != m_shownSuggestions) {
        m_shownSuggestions = texts;
        // Deleted later because a chip's own click can lead here, through send() and the changed
        // signal, while its handler is still running.
        for (QPushButton *old : m_suggestions->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
            old->deleteLater();
        for (const QString &text : texts) {
            auto *chip = new QPushButton(text, m_suggestions);
            chip->setObjectName(QStringLiteral("aiSuggestionChip"));
            AppTheme::setLook(chip, Look::chip);
            chip->setProperty("compact", true);
            chip->setIcon(AiScheduleGlyph::icon(AiScheduleGlyph::Shape::sparkle, AppThemeColors::of(this).primary, 14));
            chip->setProperty("prompt", text);
            chip->setCursor(Qt::PointingHandCursor);
            connect(chip, &QPushButton::clicked, this, [this, text] { m_conversation->send({.text = text}); });
            m_suggestions->layout()->addWidget(chip);
        }
    }
    // Done on each call, also when the texts stayed the same, since the busy state changes far
    // more often than they do.
    for (QPushButton *chip : m_suggestions->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        chip->setEnabled(!m_conversation->busy());
}

// Brings the whole page in line with the conversation. m_shown holds a copy of each message with a
// version, m_rows the flat list of rows. Both are finished before the lazy column gets its
// callbacks.
void AiSchedulePage::rebuild()
{
    rebuildSuggestions();
    // A message keeps its rows' widgets while it and its cards' operations read the same.
    const QList<AiScheduleChatMessage> &messages = m_conversation->messages();
    // Drops the entries of messages that no longer exist. New messages are appended one at a time
    // in the loop, so an index is at most one past the end.
    m_shown.resize(std::min(m_shown.size(), messages.size()));
    m_rows.clear();
    for (int index = 0; index < messages.size(); ++index) {
        const AiScheduleChatMessage &message = messages.at(index);
        const MessageLook look = lookOf(message);
        if (index == m_shown.size())
            m_shown.append(ShownMessage{});
        ShownMessage &shown = m_shown[index];
        // Version 0 marks an entry that has not been filled yet. The counter runs across the whole
        // page, so a number is not used twice, and a changed message cannot be mistaken for an
        // earlier one at the same place.
        if (shown.version == 0 || shown.look != look || shown.message != message)
            shown = {.message = message, .look = look, .version = ++m_versions};
        addRows(index, message);
    }
    // The callbacks read m_rows and m_shown when they are called, not now. Whoever changes either
    // list has to hand over new rows as well.
    LazyRowColumn::Rows rows;
    rows.count = int(m_rows.size());
    rows.kind = [this](int at) { return kindOf(m_rows[std::size_t(at)]); };
    rows.make = [this](int at) { return makeRow(at); };
    // The key tells whether a made widget can be kept. When message 3 goes from version 7 to 12,
    // the keys of its rows end in 12 instead of 7, and they are made anew; rows of untouched
    // messages keep their widgets.
    rows.key = [this](int at) {
        const ListRow &row = m_rows[std::size_t(at)];
        return QStringLiteral("%1/%2/%3/%4")
            .arg(row.message)
            .arg(int(row.piece))
            .arg(row.candidate)
            .arg(m_shown.at(row.message).version);
    };
    m_messageRows->setRows(std::move(rows));
    // Rows that were kept do not pass through makeRow() again, so their buttons get the present
    // busy state here.
    for (QWidget *row : m_messageRows->madeRows())
        holdButtons(row);
    m_thinking->setVisible(m_conversation->isGenerating());
    updateComposer();
}

// Splits one message into rows, so that a long list of lessons can be made piece by piece. A
// message gives at least one row: when it has no text, candidates or cards, the body row stands in
// for it.
void AiSchedulePage::addRows(int index, const AiScheduleChatMessage &message)
{
    const std::size_t first = m_rows.size();
    if (message.isUser) {
        m_rows.push_back({.message = index, .piece = Piece::user});
    } else {
        const bool cards = message.lessonAction || message.draft;
        const bool candidates = !message.lessonCandidates.isEmpty();
        // A message with only a draft skips the body row and shows just its cards; text, a retry
        // or student candidates bring the body row back.
        if (!message.text.isEmpty() || message.retryPrompt || !message.memberCandidates.isEmpty()
            || (!candidates && !cards))
            m_rows.push_back({.message = index, .piece = Piece::body});
        if (candidates) {
            m_rows.push_back({.message = index, .piece = Piece::candidatesTop});
            // Each lesson is a row of its own, and the top and foot rows close the frame around
            // them.
            for (int candidate = 0; candidate < message.lessonCandidates.size(); ++candidate)
                m_rows.push_back({.message = index, .piece = Piece::candidate, .candidate = candidate});
            m_rows.push_back({.message = index, .piece = Piece::candidatesFoot});
        }
        if (cards)
            m_rows.push_back({.message = index, .piece = Piece::cards});
    }
    // The last row carries the wider gap that separates two messages.
    if (m_rows.size() > first)
        m_rows.back().lastOfMessage = true;
}

int AiSchedulePage::kindOf(const ListRow &row)
{
    // The top and the lessons must touch the next row, or the frame around them would show breaks.
    // The foot ends the box: it gets the 8 pixel gap before cards, or 12 when it ends the message.
    const bool insideBox = row.piece == Piece::candidatesTop || row.piece == Piece::candidate;
    const int gap = row.lastOfMessage ? aiPageMessageGap : insideBox ? aiPageNoGap : aiPagePieceGap;
    return int(row.piece) * 4 + gap;
}

QWidget *AiSchedulePage::makeRow(int at)
{
    const ListRow &row = m_rows[std::size_t(at)];
    const int index = row.message;
    // Built from the copy in m_shown rather than from the conversation, so that the widget shows
    // the very state its key stands for.
    const ShownMessage &shown = m_shown.at(index);
    const AiScheduleChatMessage &message = shown.message;
    // Worked out from the message, so the top of the box and each of its lessons are built with
    // the same setting.
    const bool named = message.originalMessage && !message.originalMessage->trimmed().isEmpty();
    QWidget *widget = nullptr;
    switch (row.piece) {
    case Piece::user: {
        widget = new QWidget;
        widget->setObjectName(QStringLiteral("ai-user-message"));
        auto *line = new QHBoxLayout(widget);
        line->setContentsMargins(0, 0, 0, 0);
        line->addStretch(1);
        line->addWidget(bubble(message.text, true));
        break;
    }
    case Piece::body:
        widget = bodyRow(index, message);
        break;
    case Piece::candidatesTop:
        widget = AiLessonCandidateFrame::top(named);
        break;
    case Piece::candidate: {
        // Copied for the click handler, which lives as long as the widget. The index may be
        // captured too, because it is part of the row's key and the widget is not reused for
        // another message.
        const AiLessonCandidateV2 candidate = message.lessonCandidates.at(row.candidate);
        widget = AiLessonCandidateFrame::row(candidate, named, row.candidate > 0, [this, index, candidate] {
            m_conversation->selectLessonCandidate(index, candidate);
        });
        break;
    }
    case Piece::candidatesFoot:
        widget = AiLessonCandidateFrame::foot();
        break;
    case Piece::cards:
        widget = cardsRow(message, shown.look);
        break;
    }
    // The order matters: the marks record what the card itself enabled, and holdButtons() may then
    // disable those buttons. The other way round, a row made while busy would get no marks and
    // stay disabled afterwards.
    aiPageMarkHeldButtons(widget);
    holdButtons(widget);
    return widget;
}

// Can be called any number of times, as the marks keep the card's own choice and only the busy
// state is applied to them.
void AiSchedulePage::holdButtons(QWidget *row) const
{
    const bool busy = m_conversation->busy();
    for (QAbstractButton *button : row->findChildren<QAbstractButton *>()) {
        if (button->property(aiPageHeldProperty).toBool())
            button->setEnabled(!busy);
    }
}

// Gathers what the cards show but the message does not hold. rebuild() compares it to find changed
// rows, so any further conversation state that a card displays has to be added here, or its row
// would keep the old look.
AiSchedulePage::MessageLook AiSchedulePage::lookOf(const AiScheduleChatMessage &message) const
{
    MessageLook look;
    if (message.lessonAction) {
        look.confirmingAction = m_conversation->confirmingLessonActionId() == message.lessonAction->actionId();
        look.unconfirmedAction = m_conversation->isUnconfirmed(*message.lessonAction);
    }
    if (message.draft) {
        // The conversation runs one update or confirmation at a time for the active draft. Without
        // this test every draft card in the chat would show the progress.
        const bool isActive = m_conversation->activeDraftId() == message.draft->draftId();
        look.updatingDraft = m_conversation->isUpdatingDraft() && isActive;
        look.confirmingDraft = m_conversation->isConfirmingDraft() && isActive;
        look.unconfirmedDraft = m_conversation->isUnconfirmed(*message.draft);
        const std::optional<QString> &created = message.draft->confirmedLessonId();
        look.createdLessonDeleted = created && m_conversation->deletedCreatedLessonIds().contains(*created);
    }
    return look;
}

// The text row and the student chips of an assistant message.
QWidget *AiSchedulePage::bodyRow(int index, const AiScheduleChatMessage &message)
{
    auto *item = new QWidget;
    item->setObjectName(QStringLiteral("ai-assistant-message"));
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // A message that offers a retry without any text still gets the avatar row, with the button
    // alone beside it.
    if (!message.text.isEmpty() || message.retryPrompt) {
        QHBoxLayout *textRow = aiPageAssistantRow(AppThemeColors::of(this), item);
        if (!message.text.isEmpty())
            textRow->addWidget(bubble(message.text, false));
        if (message.retryPrompt) {
            QPushButton *retry = AiScheduleCardParts::textButton(AiScheduleGlyph::Shape::refresh, L()->commonRetry(),
                                                                 QStringLiteral("ai-retry-message"), item);
            // Retrying goes by the message's index, so the conversation finds the prompt itself.
            connect(retry, &QPushButton::clicked, this, [this, index] { m_conversation->retryMessage(index); });
            textRow->addWidget(retry, 0, Qt::AlignBottom);
        }
        textRow->addStretch(1);
        column->addLayout(textRow);
    }
    if (!message.memberCandidates.isEmpty()) {
        auto *box = new QFrame(item);
        box->setObjectName(QStringLiteral("ai-query-members"));
        AppTheme::setLook(box, Look::card);
        auto *flow = new FlowLayout(box, 8, 8);
        flow->setContentsMargins(12, 10, 12, 10);
        for (const AiMemberV2 &member : message.memberCandidates) {
            auto *chip = new AiCandidateChip(aiMemberDisplayLabel(member, message.memberCandidates), true, box);
            chip->setObjectName(QStringLiteral("ai-query-member-") + member.id());
            connect(chip, &QPushButton::clicked, this,
                    [this, index, member] { m_conversation->selectQueryMember(index, member); });
            flow->addWidget(chip);
        }
        column->addWidget(box);
    }
    return item;
}

// The lesson action card and the draft card of an assistant message.
QWidget *AiSchedulePage::cardsRow(const AiScheduleChatMessage &message, const MessageLook &look)
{
    auto *item = new QWidget;
    item->setObjectName(QStringLiteral("ai-assistant-message"));
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (message.lessonAction) {
        const AiLessonActionV2 &action = *message.lessonAction;
        AiLessonActionCard::Callbacks callbacks;
        // On a locked message the callbacks stay empty, so the card is shown but starts nothing.
        if (!message.actionsLocked) {
            callbacks.onConfirm = [this, action] { m_conversation->confirmLessonAction(action); };
            // An expired action cannot simply be confirmed again, so the retry sends the message's
            // prompt as a new request.
            if (action.status() == AiLessonActionV2::statusExpired)
                callbacks.onRetry = [this, prompt = message.prompt] { m_conversation->send({.text = prompt}); };
        }
        using Progress = AiLessonActionCard::Progress;
        // Unconfirmed wins over confirming when both hold.
        const Progress progress = look.unconfirmedAction  ? Progress::unconfirmed
                                  : look.confirmingAction ? Progress::confirming
                                                          : Progress::idle;
        auto *card = new AiLessonActionCard(action, progress, callbacks, item);
        column->addWidget(card);
    }
    if (message.draft) {
        const AiScheduleDraftV2 &draft = *message.draft;
        AiScheduleDraftCard::Flags flags;
        flags.isUpdating = look.updatingDraft;
        flags.isConfirming = look.confirmingDraft;
        flags.isUnconfirmed = look.unconfirmedDraft;
        const std::optional<QString> &created = draft.confirmedLessonId();
        flags.isCreatedLessonDeleted = look.createdLessonDeleted;
        AiScheduleDraftCard::Callbacks callbacks;
        if (!message.actionsLocked) {
            // The draft is captured by value, so each edit refers to the version that this card
            // shows, even if the conversation has moved on.
            callbacks.onChooseCandidate = [this, draft](const AiMemberV2 &member) {
                m_conversation->patchDraft(draft, AiScheduleConversation::memberEdit(member.id()));
            };
            callbacks.onChooseSlotCandidate = [this, draft](const AiDraftMemberSlotV2 &slot, const AiMemberV2 &member) {
                m_conversation->patchDraft(draft, AiScheduleConversation::slotEdit(slot.slotId(), member.id()));
            };
            callbacks.onChooseSlotMember = [this, draft](const AiDraftMemberSlotV2 &slot) { chooseMember(draft, slot); };
            // No slot means that the whole student list is to be replaced, not one unmatched name.
            callbacks.onChooseMembers = [this, draft] { chooseMember(draft, std::nullopt); };
            callbacks.onEdit = [this, draft] { openDraftEditor(draft); };
            callbacks.onConfirm = [this, draft] { m_conversation->confirmDraft(draft); };
            if (draft.status() == AiScheduleDraftV2::statusExpired)
                callbacks.onRetry = [this, prompt = message.prompt] { m_conversation->send({.text = prompt}); };
        }
        // Outside the lock test on purpose: an old, locked card still opens the lesson it created,
        // as long as there is an id and the lesson is not known to be deleted.
        if (created && !created->isEmpty() && !flags.isCreatedLessonDeleted)
            callbacks.onViewCreatedLesson = [this, draft] { m_conversation->viewCreatedLesson(draft); };
        auto *card = new AiScheduleDraftCard(draft, flags, callbacks, item);
        column->addWidget(card);
    }
    return item;
}

void AiSchedulePage::updateComposer()
{
    const bool generating = m_conversation->isGenerating();
    const bool busy = m_conversation->busy();
    m_input->setReadOnly(generating);
    // While an answer is generated the input is read-only but enabled, so it can keep the focus;
    // during any other operation it is disabled.
    m_input->setEnabled(generating || !busy);
    m_input->setPlaceholderText(m_conversation->inputHint());
    // One to four lines.
    const QFontMetrics metrics(m_input->font());
    // A plain text document reports its height in lines, not pixels, and counts wrapped lines, so
    // the clamp to 1 to 4 is a number of lines.
    const int lines = std::clamp(int(m_input->document()->size().height()), 1, 4);
    const QMargins frame = m_input->contentsMargins();
    // Never lower than the 40 pixel buttons beside it. With a line spacing of 18 and a document
    // margin of 4, three lines need 54 + 8 pixels, plus the frame and 2 to spare.
    m_input->setFixedHeight(std::max(40, lines * metrics.lineSpacing() + 2 * int(m_input->document()->documentMargin())
                                             + frame.top() + frame.bottom() + 2));
    // Cancel takes the place of send and voice during an answer. Send also needs text other than
    // white space.
    m_cancel->setVisible(generating);
    m_send->setVisible(!generating && !m_input->toPlainText().trimmed().isEmpty());
    m_voice->setVisible(!generating);
    m_send->setEnabled(!busy);
    m_voice->setEnabled(!busy);
}

void AiSchedulePage::scrollToBottom()
{
    // New rows are laid out after this turn, so the list follows its growing end until the
    // tutor scrolls.
    m_followEnd = true;
    QPointer<AiSchedulePage> self(this);
    // This jump covers the case in which the range does not change and rangeChanged therefore
    // stays silent.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible())
            return;
        QScrollBar *bar = self->m_scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

QCoro::Task<void> AiSchedulePage::openDraftEditor(AiScheduleDraftV2 draft)
{
    // Only an open draft can be edited, and not while another operation runs.
    if (m_conversation->busy() || draft.status() != AiScheduleDraftV2::statusDraft)
        co_return;
    QPointer<AiSchedulePage> self(this);
    // The callbacks need the sheet, but it exists only once open() has returned. They share this
    // cell, which is filled afterwards, and the QPointer inside turns null when the sheet is
    // deleted.
    auto sheet = std::make_shared<QPointer<ModalSheet>>();
    const QString draftId = draft.draftId();
    auto submit = [self, sheet, draft](QJsonObject updates) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        // An edit after an edit sends the newest version of the open draft.
        const std::optional<AiScheduleDraftV2> &open = self->m_conversation->activeDraft();
        // Copied out of the conversation, because the patch can replace the active draft while
        // this coroutine waits. If another draft has become active, the one the editor was opened
        // for is used.
        const AiScheduleDraftV2 target = open && open->draftId() == draft.draftId() ? *open : draft;
        const bool saved = co_await self->m_conversation->patchDraft(target, std::move(updates));
        // A refused edit leaves the sheet open with the tutor's input. Only the sheet is touched
        // after the wait, so the page may be gone by then.
        if (saved && *sheet)
            (*sheet)->finish(true);
        co_return saved;
    };
    *sheet = AiScheduleDraftEditor::open(this, draft, submit, [sheet] {
        if (*sheet)
            (*sheet)->dismiss();
    });
    // Keeps the coroutine going until the sheet is finished or dismissed.
    co_await (*sheet)->result();
}

// Serves both ways of choosing students: without a slot it opens the picker for the whole list,
// with one it opens the small sheet for that name. Either way the outcome becomes a patch of the
// given draft.
QCoro::Task<void> AiSchedulePage::chooseMember(AiScheduleDraftV2 draft, std::optional<AiDraftMemberSlotV2> slot)
{
    QPointer<AiSchedulePage> self(this);
    const std::optional<QList<AiMemberV2>> offered = co_await m_conversation->membersToOffer(draft, slot);
    // The page may have been closed while the members were fetched, and an empty result means
    // there is nothing to offer.
    if (!self || !offered)
        co_return;
    if (!slot) {
        auto sheet = std::make_shared<QPointer<ModalSheet>>();
        auto save = [self, sheet, draft](QStringList ids) -> QCoro::Task<void> {
            if (!self)
                co_return;
            const bool saved = co_await self->m_conversation->patchDraft(draft, AiScheduleConversation::membersEdit(draft, ids));
            // The sheet also closes when the save failed but the draft is no longer open in this
            // version, since another try with it would be pointless. Otherwise it stays, so the
            // tutor can try again. The page is checked once more because it may have gone during
            // the patch.
            if (self && (saved || !aiPageStillOpen(*self->m_conversation, draft)) && *sheet)
                (*sheet)->finish(true);
        };
        *sheet = AiScheduleMemberPicker::open(this, draft, *offered, save);
        co_await (*sheet)->result();
        co_return;
    }
    ModalSheet *sheet = aiPageSlotSheet(this, *slot, *offered);
    const std::optional<QVariant> chosen = co_await sheet->result();
    // A sheet dismissed without a choice gives no value, and the draft is left as it was.
    if (!self || !chosen)
        co_return;
    co_await m_conversation->patchDraft(draft, AiScheduleConversation::slotEdit(slot->slotId(), chosen->toString()));
}
#include "moc_ai_schedule_page.cpp"
