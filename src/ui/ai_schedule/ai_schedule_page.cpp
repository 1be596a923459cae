#include "ui/ai_schedule/ai_schedule_page.h"

#include "core/ai/ai_member_display.h"
#include "core/ai/ai_schedule_suggestions.h"
#include "core/app/app_clipboard.h"
#include "core/app/clock.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "ui/ai_schedule/ai_lesson_action_card.h"
#include "ui/ai_schedule/ai_schedule_card_parts.h"
#include "ui/ai_schedule/ai_schedule_conversation.h"
#include "ui/ai_schedule/ai_schedule_draft_card.h"
#include "ui/ai_schedule/ai_schedule_draft_editor.h"
#include "ui/ai_schedule/ai_schedule_member_picker.h"
#include "ui/dialog/dialog_card.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/ai_schedule/ai_schedule_glyph.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/wrapped_text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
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
constexpr int aiPageLongPressMs = 500;
const char *const aiPageCopyProperty = "aiCopyText";

QString aiPageCss(const QColor &color)
{
    return AppTheme::cssColor(color);
}

// The start as month and day and 24-hour time; the end's time after an en dash.
QString aiPageCandidateTime(const AiLessonCandidateV2 &candidate)
{
    if (!candidate.startTime())
        return QStringLiteral("-");
    const QLocale locale(L()->localeName());
    const QDateTime start = candidate.startTime()->toLocalTime();
    const QString day = locale.toString(start.date(), QStringLiteral("M月d日"));
    QString text = day + QLatin1Char(' ') + start.toString(QStringLiteral("HH:mm"));
    if (candidate.endTime()) {
        const QDateTime end = candidate.endTime()->toLocalTime();
        text += QChar(0x2013);
        if (end.date() != start.date())
            text += locale.toString(end.date(), QStringLiteral("M月d日")) + QLatin1Char(' ');
        text += end.toString(QStringLiteral("HH:mm"));
    }
    return text;
}

QPushButton *aiPageIconButton(const QString &name, const QString &tooltip, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
QJsonObject aiPageMembersEdit(const AiScheduleDraftV2 &draft, const QStringList &ids)
{
    if (draft.usesMultiMemberProtocol() || ids.size() != 1)
        return QJsonObject{{QStringLiteral("memberIds"), QJsonArray::fromStringList(ids)}};
    return QJsonObject{{QStringLiteral("memberId"), ids.first()}};
}

QJsonObject aiPageSlotEdit(const QString &slotId, const QString &memberId)
{
    return QJsonObject{{QStringLiteral("memberSelection"),
                        QJsonObject{{QStringLiteral("slotId"), slotId}, {QStringLiteral("memberId"), memberId}}}};
}

// The open draft is still this draft in this version, open for edits.
bool aiPageStillOpen(const AiScheduleConversation &conversation, const AiScheduleDraftV2 &draft)
{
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
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    column->addWidget(heading);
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
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    m_suggestions = new QWidget(content);
    m_suggestions->setObjectName(QStringLiteral("ai-schedule-suggestions"));
    new FlowLayout(m_suggestions, 8, 8);
    column->addWidget(m_suggestions);
    column->addWidget(bubble(L()->aiScheduleIntroTitle() + QLatin1Char('\n') + L()->aiScheduleIntroBody(), false));
    m_messageColumn = new QVBoxLayout;
    m_messageColumn->setSpacing(12);
    column->addLayout(m_messageColumn);

    m_thinking = new QWidget(content);
    m_thinking->setObjectName(QStringLiteral("ai-thinking-message"));
    auto *thinkingRow = new QHBoxLayout(m_thinking);
    thinkingRow->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new Spinner(16, 2, m_thinking);
    spinner->setColor(colors.primary);
    thinkingRow->addWidget(spinner);
    auto *thinkingText = new QLabel(L()->aiChatThinking(), m_thinking);
    thinkingText->setStyleSheet(QStringLiteral("color: %1;").arg(aiPageCss(colors.textSub)));
    thinkingRow->addWidget(thinkingText);
    auto *cancelThinking = new QPushButton(L()->actionCancel(), m_thinking);
    cancelThinking->setObjectName(QStringLiteral("ai-cancel-thinking"));
    AppTheme::setLook(cancelThinking, Look::textButton);
    connect(cancelThinking, &QPushButton::clicked, this, [this] { m_conversation->cancelGenerating(); });
    thinkingRow->addWidget(cancelThinking);
    thinkingRow->addStretch(1);
    m_thinking->hide();
    column->addWidget(m_thinking);
    column->addStretch(1);
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);

    auto *composer = new QFrame(this);
    composer->setObjectName(QStringLiteral("aiComposer"));
    composer->setStyleSheet(QStringLiteral("#aiComposer { background: %1; border-top: 1px solid %2; }")
                                .arg(aiPageCss(colors.surface), aiPageCss(colors.border)));
    auto *composerColumn = new QVBoxLayout(composer);
    composerColumn->setContentsMargins(12, 6, 12, 8);
    composerColumn->setSpacing(6);
    auto *privacy = new QLabel(QStringLiteral("🛡 ") + L()->aiPrivacyNotice(), composer);
    privacy->setObjectName(QStringLiteral("ai-privacy-notice"));
    privacy->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(aiPageCss(colors.textMute)));
    composerColumn->addWidget(privacy);
    auto *inputRow = new QHBoxLayout;
    m_input = new QPlainTextEdit(composer);
    m_input->setObjectName(QStringLiteral("ai-chat-input"));
    m_input->setTabChangesFocus(true);
    m_input->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 12px; }")
                               .arg(aiPageCss(colors.surface2), aiPageCss(colors.border)));
    m_input->installEventFilter(this);
    inputRow->addWidget(m_input, 1);
    m_send = aiPageIconButton(QStringLiteral("ai-send-prompt"), L()->aiChatSend(), QStringLiteral("➤"), composer);
    m_voice = aiPageIconButton(QStringLiteral("ai-switch-to-voice"), L()->aiChatSwitchToVoice(), QStringLiteral("🎤"), composer);
    m_cancel = aiPageIconButton(QStringLiteral("ai-cancel-prompt"), L()->actionCancel(), QStringLiteral("✕"), composer);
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
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_conversation->cancelGenerating(); });
    connect(m_voice, &QPushButton::clicked, this, [this] {
        if (m_conversation->busy())
            return;
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(L()->aiVoiceUnsupported());
    });
    connect(m_conversation, &AiScheduleConversation::changed, this, [this] { rebuild(); });
    connect(m_conversation, &AiScheduleConversation::composerTextChanged, this, [this](const QString &text) {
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
    m_onClosed = connect(this, &Page::closed, this, [this] {
        m_closed = true;
        m_conversation->close();
    });

    m_conversation->restoreHistory();
    rebuild();
    m_conversation->loadSuggestionMembers();
}

AiSchedulePage::~AiSchedulePage()
{
    // Page's destructor announces the close after this part is gone.
    disconnect(m_onClosed);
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
    return territory != QLocale::Taiwan && territory != QLocale::HongKong
        && territory != QLocale::Macao;
}

QCoro::Task<void> AiSchedulePage::open(std::optional<QString> scheduleId)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return;
    auto *page = new AiSchedulePage(scheduleId);
    co_await navigator->pushPageForResult(page);
}

QWidget *AiSchedulePage::bubble(const QString &text, bool isUser)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    auto *label = new WrappedTextLabel(aiPageBubbleWidth, this);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setMaximumWidth(aiPageBubbleWidth);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setProperty(aiPageCopyProperty, text);
    label->setObjectName(isUser ? QStringLiteral("aiUserBubble") : QStringLiteral("aiAssistantBubble"));
    if (isUser) {
        label->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 10px 12px; border-radius: 16px;"
                                            " border-top-right-radius: 5px; font-size: 14px;")
                                 .arg(aiPageCss(colors.primary), aiPageCss(AppTheme::onPrimary(AppTheme::isDark()))));
    } else {
        label->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid %3; padding: 10px 12px;"
                                            " border-radius: 16px; border-top-left-radius: 5px; font-size: 14px;")
                                 .arg(aiPageCss(colors.surface), aiPageCss(colors.textPrimary), aiPageCss(colors.border)));
    }
    label->installEventFilter(this);
    return label;
}

bool AiSchedulePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            if (!m_conversation->isGenerating())
                sendComposer();
            return true;
        }
    }
    const QVariant copyValue = watched->property(aiPageCopyProperty);
    if (copyValue.isValid()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *timer = new QTimer(watched);
            timer->setObjectName(QStringLiteral("aiLongPress"));
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, [this, text = copyValue.toString(), timer] {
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
        return;
    }
    m_copiedNotice->adjustSize();
    m_copiedNotice->move((width() - m_copiedNotice->width()) / 2, height() - m_copiedNotice->height() - 96);
    m_copiedNotice->raise();
    m_copiedNotice->show();
    QTimer::singleShot(copiedNoticeMs, m_copiedNotice, &QWidget::hide);
}

void AiSchedulePage::sendComposer()
{
    m_conversation->composerText = m_input->toPlainText();
    m_conversation->send({});
}

void AiSchedulePage::rebuildSuggestions()
{
    QStringList names;
    for (const AiMemberV2 &member : m_conversation->suggestionMembers())
        names.append(member.name());
    const QStringList texts = buildAiScheduleSuggestions(names, *L());
    if (texts != m_shownSuggestions) {
        m_shownSuggestions = texts;
        for (QPushButton *old : m_suggestions->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
            old->deleteLater();
        for (const QString &text : texts) {
            auto *chip = new QPushButton(QStringLiteral("✦ ") + text, m_suggestions);
            chip->setObjectName(QStringLiteral("aiSuggestionChip"));
            chip->setProperty("prompt", text);
            chip->setCursor(Qt::PointingHandCursor);
            connect(chip, &QPushButton::clicked, this, [this, text] { m_conversation->send({.text = text}); });
            m_suggestions->layout()->addWidget(chip);
        }
    }
    for (QPushButton *chip : m_suggestions->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        chip->setEnabled(!m_conversation->busy());
}

void AiSchedulePage::rebuild()
{
    rebuildSuggestions();
    while (QLayoutItem *item = m_messageColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // A card's own callback may be running: delete once it has returned.
            widget->deleteLater();
        }
        delete item;
    }
    const QList<AiScheduleChatMessage> &messages = m_conversation->messages();
    for (int index = 0; index < messages.size(); ++index)
        addMessage(index, messages.at(index));
    m_thinking->setVisible(m_conversation->isGenerating());
    updateComposer();
}

void AiSchedulePage::addMessage(int index, const AiScheduleChatMessage &message)
{
    auto *item = new QWidget(m_scroll->widget());
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    if (message.isUser) {
        item->setObjectName(QStringLiteral("ai-user-message"));
        row->addStretch(1);
        row->addWidget(bubble(message.text, true));
        m_messageColumn->addWidget(item);
        return;
    }
    item->setObjectName(QStringLiteral("ai-assistant-message"));
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    const bool hasTextRow = !message.text.isEmpty() || message.retryPrompt;
    if (hasTextRow) {
        auto *textRow = new QHBoxLayout;
        if (!message.text.isEmpty())
            textRow->addWidget(bubble(message.text, false));
        if (message.retryPrompt) {
            QPushButton *retry = AiScheduleCardParts::textButton(AiScheduleGlyph::Shape::refresh, L()->commonRetry(),
                                                                 QStringLiteral("ai-retry-message"), item);
            retry->setEnabled(!m_conversation->busy());
            connect(retry, &QPushButton::clicked, this, [this, index] { m_conversation->retryMessage(index); });
            textRow->addWidget(retry, 0, Qt::AlignBottom);
        }
        textRow->addStretch(1);
        column->addLayout(textRow);
    }
    addCards(index, message, hasTextRow, column);
    row->addLayout(column, 1);
    m_messageColumn->addWidget(item);
}

void AiSchedulePage::addCards(int index, const AiScheduleChatMessage &message, bool hasTextRow, QVBoxLayout *column)
{
    Q_UNUSED(hasTextRow)
    const bool busy = m_conversation->busy();
    QWidget *parent = m_scroll->widget();
    if (!message.memberCandidates.isEmpty()) {
        auto *box = new QFrame(parent);
        box->setObjectName(QStringLiteral("ai-query-members"));
        auto *flow = new FlowLayout(box, 8, 8);
        for (const AiMemberV2 &member : message.memberCandidates) {
            auto *chip = new QPushButton(aiMemberDisplayLabel(member, message.memberCandidates), box);
            chip->setObjectName(QStringLiteral("ai-query-member-") + member.id());
            chip->setEnabled(!busy);
            connect(chip, &QPushButton::clicked, this,
                    [this, index, member] { m_conversation->selectQueryMember(index, member); });
            flow->addWidget(chip);
        }
        column->addWidget(box);
    }
    if (!message.lessonCandidates.isEmpty()) {
        const AppThemeColors &colors = AppThemeColors::of(this);
        auto *box = new QFrame(parent);
        box->setObjectName(QStringLiteral("ai-lesson-candidates"));
        auto *rows = new QVBoxLayout(box);
        const bool named = message.originalMessage && !message.originalMessage->trimmed().isEmpty();
        if (named) {
            auto *header = new QLabel(L()->aiLessonActionCandidates(), box);
            header->setObjectName(QStringLiteral("aiLessonCandidatesHeader"));
            rows->addWidget(header);
        }
        for (const AiLessonCandidateV2 &candidate : message.lessonCandidates) {
            auto *rowWidget = new QWidget(box);
            rowWidget->setObjectName(QStringLiteral("ai-lesson-complete-%1-%2")
                                         .arg(candidate.lessonId())
                                         .arg(candidate.startTime() ? candidate.startTime()->toMSecsSinceEpoch() : 0));
            auto *line = new QHBoxLayout(rowWidget);
            auto *texts = new QVBoxLayout;
            auto *title = new QLabel(candidate.title().trimmed().isEmpty() ? L()->aiFieldCourse() : candidate.title(), rowWidget);
            title->setObjectName(QStringLiteral("aiLessonCandidateTitle"));
            texts->addWidget(title);
            auto *time = new QLabel(aiPageCandidateTime(candidate), rowWidget);
            time->setObjectName(QStringLiteral("aiLessonCandidateTime"));
            time->setStyleSheet(QStringLiteral("color: %1;").arg(aiPageCss(colors.textMute)));
            texts->addWidget(time);
            line->addLayout(texts, 1);
            if (candidate.lessonState() == 1) {
                auto *badge = new QLabel(L()->lessonStateComplete(), rowWidget);
                badge->setObjectName(QStringLiteral("aiLessonCandidateDone"));
                badge->setStyleSheet(QStringLiteral("color: %1; padding: 2px 6px;").arg(aiPageCss(colors.success)));
                line->addWidget(badge);
            } else if (candidate.lessonState() == 0) {
                auto *pick = new QPushButton(named ? L()->aiLessonActionSelectCandidate() : L()->aiLessonActionConfirm(), rowWidget);
                pick->setObjectName(QStringLiteral("ai-lesson-candidate-") + candidate.lessonId());
                AppTheme::setLook(pick, Look::textButton);
                pick->setEnabled(!busy);
                connect(pick, &QPushButton::clicked, this,
                        [this, index, candidate] { m_conversation->selectLessonCandidate(index, candidate); });
                line->addWidget(pick);
            }
            rows->addWidget(rowWidget);
        }
        column->addWidget(box);
    }
    if (message.lessonAction) {
        const AiLessonActionV2 &action = *message.lessonAction;
        AiLessonActionCard::Callbacks callbacks;
        if (!message.actionsLocked) {
            callbacks.onConfirm = [this, action] { m_conversation->confirmLessonAction(action); };
            if (action.status() == AiLessonActionV2::statusExpired)
                callbacks.onRetry = [this, prompt = message.prompt] { m_conversation->send({.text = prompt}); };
        }
        const bool confirming = m_conversation->confirmingLessonActionId() == action.actionId();
        column->addWidget(new AiLessonActionCard(action, confirming, callbacks, parent));
    }
    if (message.draft) {
        const AiScheduleDraftV2 &draft = *message.draft;
        const bool isActive = m_conversation->activeDraftId() == draft.draftId();
        AiScheduleDraftCard::Flags flags;
        flags.isUpdating = m_conversation->isUpdatingDraft() && isActive;
        flags.isConfirming = m_conversation->isConfirmingDraft() && isActive;
        const std::optional<QString> &created = draft.confirmedLessonId();
        flags.isCreatedLessonDeleted = created && m_conversation->deletedCreatedLessonIds().contains(*created);
        AiScheduleDraftCard::Callbacks callbacks;
        if (!message.actionsLocked) {
            callbacks.onChooseCandidate = [this, draft](const AiMemberV2 &member) {
                m_conversation->patchDraft(draft, QJsonObject{{QStringLiteral("memberId"), member.id()}});
            };
            callbacks.onChooseSlotCandidate = [this, draft](const AiDraftMemberSlotV2 &slot, const AiMemberV2 &member) {
                m_conversation->patchDraft(draft, QJsonObject{{QStringLiteral("memberSelection"),
                                                               QJsonObject{{QStringLiteral("slotId"), slot.slotId()},
                                                                           {QStringLiteral("memberId"), member.id()}}}});
            };
            callbacks.onChooseSlotMember = [this, draft](const AiDraftMemberSlotV2 &slot) { chooseMember(draft, slot); };
            callbacks.onChooseMembers = [this, draft] { chooseMember(draft, std::nullopt); };
            callbacks.onEdit = [this, draft] { openDraftEditor(draft); };
            callbacks.onConfirm = [this, draft] { m_conversation->confirmDraft(draft); };
            if (draft.status() == AiScheduleDraftV2::statusExpired)
                callbacks.onRetry = [this, prompt = message.prompt] { m_conversation->send({.text = prompt}); };
        }
        if (created && !created->isEmpty() && !flags.isCreatedLessonDeleted)
            callbacks.onViewCreatedLesson = [this, draft] { m_conversation->viewCreatedLesson(draft); };
        column->addWidget(new AiScheduleDraftCard(draft, flags, callbacks, parent));
    }
}

void AiSchedulePage::updateComposer()
{
    const bool generating = m_conversation->isGenerating();
    const bool busy = m_conversation->busy();
    m_input->setReadOnly(generating);
    m_input->setEnabled(generating || !busy);
    m_input->setPlaceholderText(m_conversation->inputHint());
    // One to four lines.
    const QFontMetrics metrics(m_input->font());
    const int lines = std::clamp(int(m_input->document()->size().height()), 1, 4);
    m_input->setFixedHeight(lines * metrics.lineSpacing() + 2 * int(m_input->document()->documentMargin()) + 4);
    m_cancel->setVisible(generating);
    m_send->setVisible(!generating && !m_input->toPlainText().trimmed().isEmpty());
    m_voice->setVisible(!generating);
    m_send->setEnabled(!busy);
    m_voice->setEnabled(!busy);
}

void AiSchedulePage::scrollToBottom()
{
    QPointer<AiSchedulePage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible())
            return;
        QScrollBar *bar = self->m_scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

QCoro::Task<void> AiSchedulePage::openDraftEditor(AiScheduleDraftV2 draft)
{
    if (m_conversation->busy() || draft.status() != AiScheduleDraftV2::statusDraft)
        co_return;
    QPointer<AiSchedulePage> self(this);
    auto sheet = std::make_shared<QPointer<ModalSheet>>();
    const QString draftId = draft.draftId();
    auto submit = [self, sheet, draft](QJsonObject updates) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        // An edit after an edit sends the newest version of the open draft.
        const std::optional<AiScheduleDraftV2> &open = self->m_conversation->activeDraft();
        const AiScheduleDraftV2 target = open && open->draftId() == draft.draftId() ? *open : draft;
        const bool saved = co_await self->m_conversation->patchDraft(target, std::move(updates));
        if (saved && *sheet)
            (*sheet)->finish(true);
        co_return saved;
    };
    *sheet = AiScheduleDraftEditor::open(this, draft, submit, [sheet] {
        if (*sheet)
            (*sheet)->dismiss();
    });
    co_await (*sheet)->result();
}

QCoro::Task<void> AiSchedulePage::chooseMember(AiScheduleDraftV2 draft, std::optional<AiDraftMemberSlotV2> slot)
{
    QPointer<AiSchedulePage> self(this);
    const std::optional<QList<AiMemberV2>> offered = co_await m_conversation->membersToOffer(draft, slot);
    if (!self || !offered)
        co_return;
    if (!slot) {
        auto sheet = std::make_shared<QPointer<ModalSheet>>();
        auto save = [self, sheet, draft](QStringList ids) -> QCoro::Task<void> {
            if (!self)
                co_return;
            const bool saved = co_await self->m_conversation->patchDraft(draft, aiPageMembersEdit(draft, ids));
            if (self && (saved || !aiPageStillOpen(*self->m_conversation, draft)) && *sheet)
                (*sheet)->finish(true);
        };
        *sheet = AiScheduleMemberPicker::open(this, draft, *offered, save);
        co_await (*sheet)->result();
        co_return;
    }
    ModalSheet *sheet = aiPageSlotSheet(this, *slot, *offered);
    const std::optional<QVariant> chosen = co_await sheet->result();
    if (!self || !chosen)
        co_return;
    co_await m_conversation->patchDraft(draft, aiPageSlotEdit(slot->slotId(), chosen->toString()));
}
#include "moc_ai_schedule_page.cpp"
