#pragma once

#include "core/ai/ai_voice_candidate_choice.h"
#include "core/bean/ai/ai_chat_reply_v2.h"
#include "core/bean/ai/ai_conversation_context_v2.h"
#include "core/bean/ai/ai_lesson_action_v2.h"
#include "core/bean/ai/ai_member_v2.h"
#include "core/bean/ai/ai_schedule_draft_v2.h"
#include "core/eventbus/event_subscriptions.h"
#include "core/http/write_action.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class ApiException;
class CancelToken;
class Clock;

// One chat message; its JSON form is what the stored history keeps.
struct AiScheduleChatMessage {
    bool isUser = false;
    QString prompt;
    QString text;
    std::optional<AiScheduleDraftV2> draft;
    QList<AiMemberV2> memberCandidates;
    QList<AiLessonCandidateV2> lessonCandidates;
    std::optional<AiLessonActionV2> lessonAction;
    std::optional<QString> originalMessage;
    std::optional<QString> retryPrompt;
    std::optional<AiQueryContextV2> queryContext;
    std::optional<QString> retrySelectedMemberId;
    std::optional<QString> retrySelectedLessonId;
    std::optional<QString> retryRequestMessage;
    bool actionsLocked = false;

    static AiScheduleChatMessage user(const QString &prompt);
    static AiScheduleChatMessage assistant(const QString &prompt, const AiChatReplyV2 &reply);
    static AiScheduleChatMessage error(const QString &prompt, const QString &text,
                                       const std::optional<AiQueryContextV2> &queryContext,
                                       const QString &requestMessage,
                                       const std::optional<QString> &selectedLessonId,
                                       const std::optional<QString> &selectedMemberId);
    static AiScheduleChatMessage operationError(const QString &text);

    QJsonObject toJson() const;
    bool operator==(const AiScheduleChatMessage &) const = default;
    // Nothing for a value that is not an object.
    static std::optional<AiScheduleChatMessage> fromJson(const QJsonValue &value);
};

// What a chat request is made with besides its prompt.
struct AiScheduleSendOptions {
    // The composer's text is used when no text is given.
    std::optional<QString> text;
    bool addUserMessage = true;
    std::optional<AiQueryContextV2> queryContext;
    bool useMessageQueryContext = false;
    std::optional<QString> retryRequestMessage;
    std::optional<QString> selectedLessonId;
    std::optional<QString> selectedMemberId;
};

// The assistant's conversation without widgets: the messages, what is open (draft, lesson
// action, query frame), the work flags, the chat requests and the stored history. The chat
// screen shows it and forwards the tutor's actions to it.
class AiScheduleConversation : public QObject {
    Q_OBJECT
public:
    explicit AiScheduleConversation(std::optional<QString> scheduleId, const Clock &clock,
                                    QObject *parent = nullptr);
    ~AiScheduleConversation() override;

    const QList<AiScheduleChatMessage> &messages() const { return m_messages; }
    const QSet<QString> &deletedCreatedLessonIds() const { return m_deletedCreatedLessonIds; }
    const QList<AiMemberV2> &suggestionMembers() const { return m_suggestionMembers; }
    const std::optional<AiScheduleDraftV2> &activeDraft() const { return m_activeDraft; }
    const std::optional<QString> &activeDraftId() const { return m_activeDraftId; }
    const std::optional<qint64> &activeDraftVersion() const { return m_activeDraftVersion; }
    const std::optional<QString> &activeLessonActionId() const { return m_activeLessonActionId; }
    const std::optional<qint64> &activeLessonActionVersion() const { return m_activeLessonActionVersion; }
    const std::optional<AiQueryContextV2> &queryContext() const { return m_queryContext; }
    bool isGenerating() const { return m_isGenerating; }
    bool isUpdatingDraft() const { return m_isUpdatingDraft; }
    bool isConfirmingDraft() const { return m_isConfirmingDraft; }
    const std::optional<QString> &confirmingLessonActionId() const { return m_confirmingLessonActionId; }
    // Its confirmation's answer was lost, and the app is still finding out what the service did:
    // it is not offered again meanwhile.
    bool isUnconfirmed(const AiScheduleDraftV2 &draft) const;
    bool isUnconfirmed(const AiLessonActionV2 &action) const;
    bool busy() const;

    // The composer's text, kept here so that sending, failing and cancelling can use it.
    QString composerText;

    // The screen's schedule, else the lesson cache's; evaluated at each use.
    std::optional<QString> currentScheduleId() const;
    // Another schedule on an open screen drops the query frame.
    void setScheduleId(std::optional<QString> scheduleId);

    // Once, at start: the stored conversation, unless messages exist already. A long one is
    // read on a worker thread; meanwhile the conversation is busy and writes nothing over it.
    QCoro::Task<void> restoreHistory();
    QCoro::Task<void> loadSuggestionMembers();
    // The one way a chat request is made.
    QCoro::Task<void> send(AiScheduleSendOptions options);
    // Cancels the request in flight; its prompt goes back into the composer.
    void cancelGenerating();
    // Removes the failed pair and sends the failed request again exactly.
    QCoro::Task<void> retryMessage(int index);
    // Writes the whole conversation on the next turn of the event loop, once for all the
    // changes made until then; not awaited.
    void persistHistory();
    // Drops any late reply, cancels the request and saves.
    void close();

    // The composer's hint, naming the first suggestion student with a name.
    QString inputHint() const;
    // True when the edit was saved.
    QCoro::Task<bool> patchDraft(AiScheduleDraftV2 draft, QJsonObject edit);
    QCoro::Task<void> confirmDraft(AiScheduleDraftV2 draft);
    QCoro::Task<void> confirmLessonAction(AiLessonActionV2 action);
    // Opens the lesson a confirmed draft created; remembers it when it was deleted there.
    QCoro::Task<void> viewCreatedLesson(AiScheduleDraftV2 draft);
    // The students to offer for the whole draft or one unmatched name; nothing when there are
    // none (the tutor was told) or the list failed.
    QCoro::Task<std::optional<QList<AiMemberV2>>> membersToOffer(AiScheduleDraftV2 draft,
                                                                std::optional<AiDraftMemberSlotV2> slot);
    // The edits that choose students: one student, the student of one unmatched name, or the
    // whole list ({"memberId"} for one id of a single-student draft).
    static QJsonObject memberEdit(const QString &memberId);
    static QJsonObject slotEdit(const QString &slotId, const QString &memberId);
    static QJsonObject membersEdit(const AiScheduleDraftV2 &draft, const QStringList &ids);
    // The picks of an offered student chip or lesson row of the message at index.
    QCoro::Task<void> selectQueryMember(int index, AiMemberV2 member);
    QCoro::Task<void> selectLessonCandidate(int index, AiLessonCandidateV2 candidate);

Q_SIGNALS:
    void changed();
    void toastRequested(const QString &text);
    void errorToastRequested(const QString &text);
    // The composer's text was changed here (cleared on sending, refilled on a failure).
    void composerTextChanged(const QString &text);
    void scrollToBottomRequested();

private:
    void setComposer(const QString &text);
    void applyReply(const QString &prompt, const AiChatReplyV2 &reply);
    void applyConversationContext(const AiChatReplyV2 &reply, const std::optional<AiScheduleDraftV2> &draft);
    void rememberActiveDraft(const AiScheduleDraftV2 &draft);
    void clearActiveDraft();
    void expireOpenItems();
    void applyDraftError(const ApiException &failure, const std::optional<QString> &draftId);
    std::optional<AiScheduleDraftV2> sendableDraftContext() const;
    void finishRequest(int number);
    // The last message, when it offers choices a short answer may pick.
    std::optional<int> latestAssistantWithChoices() const;
    QCoro::Task<void> applyVoiceCandidateChoice(int index, AiVoiceCandidateChoice choice);
    void replaceDraft(const AiScheduleDraftV2 &draft, bool keepActive);
    void addOperationError(const QString &text);
    // A settled confirmation leaves no "not confirmed yet" notice under its card.
    void dropUnconfirmedNotice(const QString &path);
    void writeHistory();
    // The action's card as confirmed, and the listed lesson it changed with the state given.
    void showActionConfirmed(const AiLessonActionV2 &action, const QString &status);
    void markListedLesson(const AiLessonActionV2 &action, std::optional<qint64> lessonState);
    // The confirmations still unsettled, read again when that set changes.
    void followUnsettled();
    // A confirmation whose answer was lost, settled by the app: the card shows what was done.
    void onWriteSettled(const QVariant &payload);
    static void refreshScheduleAfterConfirm();
    static QCoro::Task<void> storeConfirmed(const Clock &clock, QString id, std::optional<AiScheduleDraftV2> draft,
                                            std::optional<AiLessonActionV2> action);

    std::optional<QString> m_scheduleId;
    const Clock &m_clock;
    QList<AiScheduleChatMessage> m_messages;
    QSet<QString> m_deletedCreatedLessonIds;
    std::optional<QString> m_activeDraftId;
    std::optional<qint64> m_activeDraftVersion;
    std::optional<AiScheduleDraftV2> m_activeDraft;
    std::optional<QString> m_activeLessonActionId;
    std::optional<qint64> m_activeLessonActionVersion;
    std::optional<AiQueryContextV2> m_queryContext;
    bool m_isGenerating = false;
    bool m_isUpdatingDraft = false;
    bool m_isConfirmingDraft = false;
    std::optional<QString> m_confirmingLessonActionId;
    QList<AiMemberV2> m_suggestionMembers;
    // One action per confirmed card (by its confirmation's path): sending it again is the same
    // action, with the same key while its answer is unknown.
    QHash<QString, WriteAction> m_confirmActions;
    QSet<QString> m_unconfirmedPaths;
    EventSubscriptions m_subscriptions;
    std::shared_ptr<CancelToken> m_cancelToken;
    int m_requestSequence = 0;
    std::optional<QString> m_pendingPrompt;
    bool m_pendingPromptShown = false;
    bool m_restored = false;
    bool m_restoring = false;
    bool m_persistQueued = false;
};
