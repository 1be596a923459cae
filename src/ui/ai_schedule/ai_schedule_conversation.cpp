/*
 * Keeps one chat between the user and the schedule assistant: its messages, the draft or lesson
 * action the next message refers to, and the requests that change them. send() turns a prompt into
 * a choice among offered candidates or into a chat request, and the outcome comes back through
 * applyReply() or as an error line; editing and confirming a card have their own coroutines, which
 * replace the card's copies in m_messages. busy() keeps these operations from overlapping, and
 * m_requestSequence tells a current reply from an outdated one. Changes are announced with
 * changed() and stored through persistHistory(), and restoreHistory() reads them back once. The
 * conversation may be deleted while a coroutine waits, so a QPointer is checked before members are
 * touched again.
 */
#include "ui/ai_schedule/ai_schedule_conversation.h"

#include "core/app/clock.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/bean/lesson/lesson_detail_result.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/api_exception.h"
#include "core/http/cancel_token.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "core/l10n/app_localizations.h"
#include "core/service/ai_schedule_chat_history_store.h"
#include "core/service/ai_service.h"
#include "core/ai/ai_voice_candidate_choice.h"
#include "core/service/new_lesson_date_source.h"
#include "core/util/worker_thread.h"
#include "ui/ai_schedule/ai_schedule_intents.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>
#include <optional>

namespace {
// Reads a field as text whatever scalar it was stored as: the number 12 gives "12" and true gives
// "true". A missing key, null, an array or an object gives nothing, so an optional field stays
// unset instead of becoming an empty string.
std::optional<QString> aiConversationText(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isString())
        return value.toString();
    // Seventeen significant digits are enough to tell any two doubles apart, and 'g' writes whole
    // numbers without a fraction, so 42 comes out as "42".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

// Decodes a stored list. toArray() gives an empty array for a missing or wrongly typed value, and
// elements that are not objects are skipped, so one damaged entry does not cost the others.
template <class T>
QList<T> aiConversationObjects(const QJsonValue &value)
{
    QList<T> list;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (element.isObject())
            list.append(T::fromJson(element.toObject()));
    }
    return list;
}

// The reverse of aiConversationObjects(): keeps the order of the list and needs a toJson() on T.
template <class T>
QJsonArray aiConversationArray(const QList<T> &list)
{
    QJsonArray array;
    for (const T &item : list)
        array.append(item.toJson());
    return array;
}

// The first item whose key is id.
template <class T, class Key>
std::optional<T> aiConversationFind(const QList<T> &items, Key key, const QString &id)
{
    // std::invoke lets key be a pointer to a member function such as &AiMemberV2::id. The match is
    // returned as a copy, so it stays usable when the list it came from changes.
    for (const T &item : items) {
        if (std::invoke(key, item) == id)
            return item;
    }
    return std::nullopt;
}

// Leaves the key out when there is no value, so aiConversationText() reads it back as absent and
// not as empty text.
void aiConversationPut(QJsonObject &json, const QString &key, const std::optional<QString> &value)
{
    if (value)
        json.insert(key, *value);
}

// Goes through the JSON form to replace two fields and carry the rest over. canConfirm is turned
// off together with the new status, whatever status the caller hands in.
AiLessonActionV2 aiConversationConfirmed(const AiLessonActionV2 &action, const QString &status)
{
    QJsonObject confirmed = action.toJson();
    confirmed.insert(QString::fromLatin1("status"), status);
    confirmed.insert(QString::fromLatin1("canConfirm"), false);
    return AiLessonActionV2::fromJson(confirmed);
}

// Where a card's confirmation goes; nothing for an id no confirmation could be sent with.
QString aiConversationConfirmPath(const AiScheduleDraftV2 &draft)
{
    // An empty path stands for "no confirmation possible"; isUnconfirmed() checks for it before
    // looking into the set.
    if (draft.draftId().isEmpty())
        return {};
    // An exception for an unusable id would otherwise leave isUnconfirmed() or the scan in
    // onWriteSettled(), where one bad card would keep the others from being looked at.
    try {
        return AiService::draftConfirmPath(draft.draftId());
    } catch (...) {
        return {};
    }
}

// An id of blanks alone counts as missing, but a usable id is passed on untrimmed, so the path is
// built from the same text as the action carries.
QString aiConversationConfirmPath(const AiLessonActionV2 &action)
{
    return action.actionId().trimmed().isEmpty() ? QString() : AiService::lessonActionConfirmPath(action.actionId());
}
} // namespace

// prompt and text hold the same words here. cancelGenerating() and retryMessage() compare text
// with the prompt they know to find the user's line again.
AiScheduleChatMessage AiScheduleChatMessage::user(const QString &prompt)
{
    AiScheduleChatMessage message;
    message.isUser = true;
    message.prompt = prompt;
    message.text = prompt;
    return message;
}

// Takes from a reply just the cards that belong to its type. The lesson candidates and the query
// context are copied whatever the type is.
AiScheduleChatMessage AiScheduleChatMessage::assistant(const QString &prompt, const AiChatReplyV2 &reply)
{
    AiScheduleChatMessage message;
    message.prompt = prompt;
    message.text = reply.message();
    const QString &type = reply.type();
    if (type == QLatin1String("schedule_draft"))
        message.draft = reply.scheduleDraft();
    if (type == QLatin1String("member_candidates"))
        message.memberCandidates = reply.memberCandidates();
    message.lessonCandidates = reply.lessonCandidates();
    if (type == QLatin1String("lesson_action"))
        message.lessonAction = reply.lessonAction();
    // Kept for the two kinds of choice, because picking a candidate sends the original question
    // again together with the picked id.
    if (type == QLatin1String("member_candidates") || type == QLatin1String("lesson_candidates"))
        message.originalMessage = reply.originalMessage();
    message.queryContext = reply.queryContext();
    return message;
}

// An error line that can be sent again. A set retryPrompt is what makes retryMessage() accept it.
// requestMessage is the text that really went out, which may differ from the prompt after the
// rewriting in send(); the context and the selected ids are kept so that the retry asks the same
// question.
AiScheduleChatMessage AiScheduleChatMessage::error(const QString &prompt, const QString &text,
                                                   const std::optional<AiQueryContextV2> &queryContext,
                                                   const QString &requestMessage,
                                                   const std::optional<QString> &selectedLessonId,
                                                   const std::optional<QString> &selectedMemberId)
{
    AiScheduleChatMessage message;
    message.prompt = prompt;
    message.text = text;
    message.retryPrompt = prompt;
    message.queryContext = queryContext;
    message.retryRequestMessage = requestMessage;
    message.retrySelectedLessonId = selectedLessonId;
    message.retrySelectedMemberId = selectedMemberId;
    return message;
}

// An error about a card's operation. It has no retryPrompt, so retryMessage() ignores it.
AiScheduleChatMessage AiScheduleChatMessage::operationError(const QString &text)
{
    AiScheduleChatMessage message;
    message.text = text;
    return message;
}

// Writes the three basic fields in every case and the others when they hold something. The keys
// must stay in step with fromJson(), and storeConfirmed() also looks into "draft" and
// "lessonAction" of this form directly.
QJsonObject AiScheduleChatMessage::toJson() const
{
    QJsonObject json{{QStringLiteral("isUser"), isUser}, {QStringLiteral("prompt"), prompt}, {QStringLiteral("text"), text}};
    if (draft)
        json.insert(u"draft", draft->toJson());
    if (!memberCandidates.isEmpty())
        json.insert(u"memberCandidates", aiConversationArray(memberCandidates));
    if (!lessonCandidates.isEmpty())
        json.insert(u"lessonCandidates", aiConversationArray(lessonCandidates));
    if (lessonAction)
        json.insert(u"lessonAction", lessonAction->toJson());
    aiConversationPut(json, QStringLiteral("originalMessage"), originalMessage);
    aiConversationPut(json, QStringLiteral("retryPrompt"), retryPrompt);
    if (queryContext)
        json.insert(u"queryContext", queryContext->toJson());
    aiConversationPut(json, QStringLiteral("retrySelectedMemberId"), retrySelectedMemberId);
    aiConversationPut(json, QStringLiteral("retrySelectedLessonId"), retrySelectedLessonId);
    aiConversationPut(json, QStringLiteral("retryRequestMessage"), retryRequestMessage);
    if (actionsLocked)
        json.insert(u"actionsLocked", true);
    return json;
}

// Rebuilds a message from its stored form. Anything but an object gives nothing and is left out of
// the chat; missing fields fall back to false, empty or unset, so a message stored with fewer keys
// can still be read.
std::optional<AiScheduleChatMessage> AiScheduleChatMessage::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject json = value.toObject();
    AiScheduleChatMessage message;
    message.isUser = json.value(u"isUser").toBool(false);
    message.prompt = json.value(u"prompt").toString();
    message.text = json.value(u"text").toString();
    // Checked for an object first, so that a message without a draft keeps the field unset instead
    // of getting a draft made from an empty object.
    if (json.value(u"draft").isObject())
        message.draft = AiScheduleDraftV2::fromJson(json.value(u"draft").toObject());
    message.memberCandidates = aiConversationObjects<AiMemberV2>(json.value(u"memberCandidates"));
    message.lessonCandidates = aiConversationObjects<AiLessonCandidateV2>(json.value(u"lessonCandidates"));
    if (json.value(u"lessonAction").isObject())
        message.lessonAction = AiLessonActionV2::fromJson(json.value(u"lessonAction").toObject());
    message.originalMessage = aiConversationText(json, u"originalMessage");
    message.retryPrompt = aiConversationText(json, u"retryPrompt");
    message.queryContext = AiQueryContextV2::tryParse(json.value(u"queryContext"));
    message.retrySelectedMemberId = aiConversationText(json, u"retrySelectedMemberId");
    message.retrySelectedLessonId = aiConversationText(json, u"retrySelectedLessonId");
    message.retryRequestMessage = aiConversationText(json, u"retryRequestMessage");
    message.actionsLocked = json.value(u"actionsLocked").toBool(false);
    return message;
}

AiScheduleConversation::AiScheduleConversation(std::optional<QString> scheduleId, const Clock &clock,
                                               QObject *parent)
    : QObject(parent), m_scheduleId(std::move(scheduleId)), m_clock(clock)
{
    // Writes may already be waiting for their outcome when the conversation is made, so the set is
    // filled once by hand before the signal keeps it up to date.
    followUnsettled();
    connect(&UnsettledWrites::instance(), &UnsettledWrites::changed, this, &AiScheduleConversation::followUnsettled);
    // The callback is a plain lambda and holds a QPointer, so a call that comes after the
    // conversation is gone does nothing.
    QPointer<AiScheduleConversation> self(this);
    m_subscriptions.on(Events::writeSettled, [self](const QVariant &payload) {
        if (self)
            self->onWriteSettled(payload);
    });
}

AiScheduleConversation::~AiScheduleConversation() = default;

// True while a confirmation of this card was sent and its outcome is still open. confirmDraft()
// refuses such a card, since sending again could make the lesson twice.
bool AiScheduleConversation::isUnconfirmed(const AiScheduleDraftV2 &draft) const
{
    const QString path = aiConversationConfirmPath(draft);
    return !path.isEmpty() && m_unconfirmedPaths.contains(path);
}

bool AiScheduleConversation::isUnconfirmed(const AiLessonActionV2 &action) const
{
    const QString path = aiConversationConfirmPath(action);
    return !path.isEmpty() && m_unconfirmedPaths.contains(path);
}

// Rebuilds the set of open confirmations from the app's list of unsettled writes, keeping those
// whose path lies under the draft or lesson action paths.
void AiScheduleConversation::followUnsettled()
{
    QSet<QString> paths;
    for (const UnsettledWrite &write : UnsettledWrites::instance().writes())
        if (write.path.startsWith(AiService::draftsPath) || write.path.startsWith(AiService::lessonActionsPath))
            paths.insert(write.path);
    // Writes of other parts of the app also raise the signal; without a difference in this set
    // there is nothing to redraw.
    if (paths == m_unconfirmedPaths)
        return;
    m_unconfirmedPaths = std::move(paths);
    Q_EMIT changed();
}

// Handles the news of how an open write ended. The payload is a map with the path, the outcome and
// possibly a message. The path is the only link to a card, so it is compared with the confirm path
// of each draft and action in the chat, and a write that fits none is ignored.
void AiScheduleConversation::onWriteSettled(const QVariant &payload)
{
    const QVariantMap settled = payload.toMap();
    const QString path = settled.value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return;
    // Copies, not references, because the messages are changed below. The loop runs to the end, so
    // the last card with this path is the one kept.
    std::optional<AiScheduleDraftV2> draft;
    std::optional<AiLessonActionV2> action;
    for (const AiScheduleChatMessage &message : std::as_const(m_messages)) {
        if (message.draft && aiConversationConfirmPath(*message.draft) == path)
            draft = message.draft;
        if (message.lessonAction && aiConversationConfirmPath(*message.lessonAction) == path)
            action = message.lessonAction;
    }
    if (!draft && !action)
        return;
    // The line saying the confirmation is unsettled no longer holds for any of the three outcomes,
    // so it goes before the new state is shown.
    dropUnconfirmedNotice(path);
    const auto t = L();
    switch (UnsettledWrites::Outcome(settled.value(QStringLiteral("outcome")).toInt())) {
    case UnsettledWrites::Outcome::applied:
        // As its answer would have said, but for what only the answer carries (the created
        // lesson's id, the lesson's new state).
        refreshScheduleAfterConfirm();
        // Only a card still open is changed; one that has already moved on to another status keeps
        // what it shows.
        if (draft && draft->status() == AiScheduleDraftV2::statusDraft) {
            const AiScheduleDraftV2 confirmed = draft->copyWith(AiScheduleDraftV2::statusConfirmed);
            for (AiScheduleChatMessage &message : m_messages) {
                if (message.draft && message.draft->draftId() == confirmed.draftId())
                    message.draft = confirmed;
            }
            // The draft's new version is known only from the answer, which did not arrive. With id
            // and version cleared, sendableDraftContext() gives nothing, and the next message does
            // not refer to the draft by an outdated version.
            if (m_activeDraftId == confirmed.draftId()) {
                m_activeDraft = confirmed;
                m_activeDraftId.reset();
                m_activeDraftVersion.reset();
            }
        }
        if (action && action->status() == AiLessonActionV2::statusPending) {
            showActionConfirmed(*action, AiLessonActionV2::statusConfirmed);
            if (m_activeLessonActionId == action->actionId()) {
                m_activeLessonActionId.reset();
                m_activeLessonActionVersion.reset();
            }
            // For a completion the proposed state takes the place of the lesson state the answer
            // would have brought. If the action has none, the listed lessons stay as they are.
            if (action->isCompletion() && action->proposedLessonState())
                markListedLesson(*action, action->proposedLessonState());
        }
        Q_EMIT changed();
        persistHistory();
        return;
    // The server's reason, when there is one, follows the general sentence after a full-width
    // colon.
    case UnsettledWrites::Outcome::refused: {
        const QString refusal = settled.value(QStringLiteral("message")).toString();
        addOperationError(refusal.isEmpty() ? t->writeSettledRefused() : t->writeSettledRefused() + QStringLiteral("：") + refusal);
        return;
    }
    case UnsettledWrites::Outcome::unknown:
        addOperationError(t->aiConfirmSettledUnknown());
        return;
    }
}

// Removes the line confirmDraft() or confirmLessonAction() added when the outcome was unknown.
// With the card at index 3 and notices at 2 and 5, the search starts at 4 and removes 5; the one
// at 2 stands before the card and stays.
void AiScheduleConversation::dropUnconfirmedNotice(const QString &path)
{
    // The notice follows its card: the first one after the last message showing the card.
    qsizetype card = -1;
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        const AiScheduleChatMessage &message = m_messages[i];
        if ((message.draft && aiConversationConfirmPath(*message.draft) == path)
            || (message.lessonAction && aiConversationConfirmPath(*message.lessonAction) == path))
            card = i;
    }
    // Without a card there is no telling which notice belongs to this path, so none is removed.
    if (card < 0)
        return;
    const QString notice = L()->aiConfirmUnconfirmed();
    for (qsizetype i = card + 1; i < m_messages.size(); ++i) {
        const AiScheduleChatMessage &message = m_messages[i];
        // The notice has no mark of its own and is known by its text. The other tests keep a
        // user's line with the same words, and messages that carry a card, from being taken for
        // it.
        if (!message.isUser && !message.draft && !message.lessonAction && message.text == notice) {
            m_messages.removeAt(i);
            return;
        }
    }
}

// True while an operation runs that must not meet another one. Restoring counts too, so that no
// message is sent before the stored chat is in place. A confirming lesson action is told by its id
// being set.
bool AiScheduleConversation::busy() const
{
    return m_restoring || m_isGenerating || m_isUpdatingDraft || m_isConfirmingDraft || m_confirmingLessonActionId;
}

// The conversation's own schedule wins over the one NewLessonDateSource holds. A blank id counts
// as none, and the result is trimmed, which is the form send() compares query contexts with.
std::optional<QString> AiScheduleConversation::currentScheduleId() const
{
    if (m_scheduleId && !m_scheduleId->trimmed().isEmpty())
        return m_scheduleId->trimmed();
    if (auto *cache = ServiceLocator::instance().find<NewLessonDateSource>()) {
        const std::optional<QString> cached = cache->scheduleId();
        if (cached && !cached->trimmed().isEmpty())
            return cached->trimmed();
    }
    return std::nullopt;
}

// A query context belongs to one schedule, so it is dropped as soon as the schedule changes.
// Setting the same id again keeps it.
void AiScheduleConversation::setScheduleId(std::optional<QString> scheduleId)
{
    if (scheduleId == m_scheduleId)
        return;
    m_scheduleId = std::move(scheduleId);
    m_queryContext.reset();
}

// send() reads composerText, so the text is stored before the signal lets the input field follow.
void AiScheduleConversation::setComposer(const QString &text)
{
    composerText = text;
    Q_EMIT composerTextChanged(text);
}

// Fills the conversation from the stored chat. m_restoring spans both waits: it holds back send()
// through busy() and keeps writeHistory() from storing the still empty chat.
QCoro::Task<void> AiScheduleConversation::restoreHistory()
{
    // Set at the first call and not after success, so a second call does nothing even while the
    // first one is waiting.
    if (std::exchange(m_restored, true))
        co_return;
    // Carries the decoded messages beside the snapshot, so the decoding is done on the worker and
    // the main thread has only to move the list.
    struct Restored {
        AiScheduleChatHistorySnapshot snapshot;
        QList<AiScheduleChatMessage> messages;
    };
    QPointer<AiScheduleConversation> self(this);
    m_restoring = true;
    const QString stored = co_await AiScheduleChatHistoryStore::readStored();
    if (!self)
        co_return;
    std::optional<Restored> restored;
    // An empty store needs no worker. The lambda below takes copies of the text and of the current
    // time and not this, because it runs on another thread, where the conversation must not be
    // touched.
    if (!stored.isEmpty()) {
        // A chat of hundreds of messages takes tens of milliseconds to read, a frame or more.
        auto read = [stored, now = m_clock.now()]() -> std::optional<Restored> {
            try {
                std::optional<AiScheduleChatHistorySnapshot> snapshot = AiScheduleChatHistoryStore::parse(stored, now);
                if (!snapshot)
                    return std::nullopt;
                Restored result;
                for (const QJsonObject &message : std::as_const(snapshot->messages)) {
                    if (auto shown = AiScheduleChatMessage::fromJson(message))
                        result.messages.append(std::move(*shown));
                }
                // Moved only after the loop, which still reads the messages out of the snapshot.
                result.snapshot = std::move(*snapshot);
                return result;
            } catch (...) {
                // Unreadable history is no history.
                return std::nullopt;
            }
        };
        restored = co_await WorkerThread::run(std::move(read));
        if (!self)
            co_return;
    }
    m_restoring = false;
    // A chat that already has messages is not overwritten by the stored one. changed() is sent all
    // the same, because busy() has just turned false.
    if (!restored || !m_messages.isEmpty()) {
        Q_EMIT changed();
        co_return;
    }
    const AiScheduleChatHistorySnapshot &snapshot = restored->snapshot;
    m_messages = std::move(restored->messages);
    m_activeDraft = snapshot.activeDraft;
    m_activeDraftId = snapshot.activeDraftId;
    m_activeDraftVersion = snapshot.activeDraftVersion;
    m_activeLessonActionId = snapshot.activeLessonActionId;
    m_activeLessonActionVersion = snapshot.activeLessonActionVersion;
    const std::optional<QString> schedule = currentScheduleId();
    m_queryContext.reset();
    // The stored context is taken over only when it belongs to the schedule selected now; with
    // another schedule, or none, the chat goes on without it.
    if (snapshot.queryContext && schedule && snapshot.queryContext->scheduleId() == *schedule)
        m_queryContext = snapshot.queryContext;
    m_deletedCreatedLessonIds = snapshot.deletedCreatedLessonIds;
    Q_EMIT changed();
    Q_EMIT scrollToBottomRequested();
}

// Fetches the students whose names inputHint() can use. Nothing depends on the list being there.
QCoro::Task<void> AiScheduleConversation::loadSuggestionMembers()
{
    QPointer<AiScheduleConversation> self(this);
    try {
        AiService service(RequestClient::instance());
        QList<AiMemberV2> members = co_await service.listAiSelectableMembers();
        if (!self)
            co_return;
        m_suggestionMembers = std::move(members);
        Q_EMIT changed();
    } catch (...) {
        const auto failure = ApiException::from(std::current_exception());
        // Other failures stay silent, as the hint without a name still serves. An authentication
        // failure concerns more than the hint and is passed on.
        if (self && failure->isAuthenticationFailure())
            PageRequest::handleException(*failure);
    }
}

// The draft the next message may refer to. Draft, id and version must all be set, and the status
// must be open or confirmed; an expired draft is not sent. When this gives nothing, send() uses
// the ids of the lesson action instead.
std::optional<AiScheduleDraftV2> AiScheduleConversation::sendableDraftContext() const
{
    if (!m_activeDraft || !m_activeDraftId || !m_activeDraftVersion)
        return std::nullopt;
    const QString &status = m_activeDraft->status();
    if (status != AiScheduleDraftV2::statusDraft && status != AiScheduleDraftV2::statusConfirmed)
        return std::nullopt;
    return m_activeDraft;
}

// Sends one prompt, typed or given in options, and sees it through to a reply or an error line. It
// does nothing while busy and only shows a toast when the prompt is blank or no schedule is
// selected. A prompt that names an offered candidate is turned into that choice and leaves through
// applyVoiceCandidateChoice().
QCoro::Task<void> AiScheduleConversation::send(AiScheduleSendOptions options)
{
    if (busy())
        co_return;
    // Remembered because only text that came out of the composer is put back there when the
    // request fails.
    const bool fromComposer = !options.text.has_value();
    const QString prompt = (fromComposer ? composerText : *options.text).trimmed();
    if (prompt.isEmpty()) {
        Q_EMIT toastRequested(L()->aiScheduleInputRequired());
        co_return;
    }
    const std::optional<QString> schedule = currentScheduleId();
    if (!schedule) {
        Q_EMIT errorToastRequested(L()->aiSelectScheduleFirst());
        co_return;
    }
    if (m_queryContext && m_queryContext->scheduleId() != *schedule)
        m_queryContext.reset();
    // With useMessageQueryContext the options decide alone: an unset context then means sending
    // none, and not falling back to the current one.
    std::optional<AiQueryContextV2> queryContext =
        options.useMessageQueryContext ? options.queryContext : m_queryContext;
    // The context of an older message may belong to a schedule that has since been changed, so it
    // is tested as well as m_queryContext.
    if (queryContext && queryContext->scheduleId() != *schedule)
        queryContext.reset();

    // Tries the prompt against the candidates of the last message before asking the server. A
    // request that already carries a selected id or a retry text skips this. That also ends the
    // circle: a chosen member or lesson comes back into send() with its id set.
    if (!options.selectedMemberId && !options.selectedLessonId && !options.retryRequestMessage) {
        if (const std::optional<int> offering = latestAssistantWithChoices()) {
            const AiScheduleChatMessage &message = m_messages.at(*offering);
            std::optional<AiScheduleDraftV2> openDraft;
            if (message.draft && message.draft->status() == AiScheduleDraftV2::statusDraft)
                openDraft = message.draft;
            if (const auto choice = AiVoiceCandidateChoice::match(message.memberCandidates, message.lessonCandidates,
                                                                  openDraft, prompt)) {
                // The user's line is added here because the choice is sent with addUserMessage
                // off. Appending may move the elements, so message must not be used after it; the
                // index still fits, as the new line goes to the end.
                if (options.addUserMessage) {
                    m_messages.append(AiScheduleChatMessage::user(prompt));
                    setComposer(QString());
                    Q_EMIT changed();
                    Q_EMIT scrollToBottomRequested();
                }
                co_await applyVoiceCandidateChoice(*offering, *choice);
                co_return;
            }
        }
    }

    // What goes to the server may differ from the prompt shown in the chat. A retry text is the
    // one sent before, so neither of the rewrites below is applied to it again.
    QString requestMessage = options.retryRequestMessage.value_or(prompt);
    std::optional<QString> selectedLessonId = options.selectedLessonId;
    // When the assistant's last message lists exactly one lesson, a short follow-up can only mean
    // that one. If aiLessonCompletionPrompt() accepts the prompt, its text and the lesson's id are
    // sent; with two lessons listed, or a lesson already selected, this is left out.
    if (!options.retryRequestMessage && !selectedLessonId && !m_messages.isEmpty() && !m_messages.last().isUser
        && m_messages.last().lessonCandidates.size() == 1) {
        const AiLessonCandidateV2 &only = m_messages.last().lessonCandidates.first();
        if (const std::optional<QString> followUp = aiLessonCompletionPrompt(prompt, only, 1)) {
            requestMessage = *followUp;
            selectedLessonId = only.lessonId();
        }
    }
    // Works on requestMessage and not on prompt, so it also sees the text the step above may have
    // put there.
    if (!options.retryRequestMessage) {
        if (const std::optional<QString> rewritten = aiNaturalLessonLeaveWritePrompt(requestMessage))
            requestMessage = *rewritten;
    }

    AiChatV2Request request;
    // A request refers to either a draft or a lesson action, not both; a sendable draft goes
    // first.
    const std::optional<AiScheduleDraftV2> draftContext = sendableDraftContext();
    if (draftContext) {
        request.activeDraftId = m_activeDraftId;
        request.activeDraftVersion = m_activeDraftVersion;
    } else {
        request.activeLessonActionId = m_activeLessonActionId;
        request.activeLessonActionVersion = m_activeLessonActionVersion;
    }

    auto token = std::make_shared<CancelToken>();
    // Identifies this request. If it is number 4 and cancelGenerating() raises the counter to 5,
    // the late reply finds 4 != 5 below and is dropped without touching the chat.
    const int number = ++m_requestSequence;
    if (m_cancelToken)
        m_cancelToken->cancel();
    m_cancelToken = token;
    // Kept so that cancelGenerating() can take the line out of the chat and give the words back to
    // the composer. It stays unset when no line was added.
    m_pendingPrompt = options.addUserMessage ? std::optional<QString>(prompt) : std::nullopt;
    m_pendingPromptShown = options.addUserMessage;
    if (options.addUserMessage) {
        m_messages.append(AiScheduleChatMessage::user(prompt));
        setComposer(QString());
    }
    // Set before the first wait of this path, so a second send() is turned away by busy().
    m_isGenerating = true;
    Q_EMIT changed();
    Q_EMIT scrollToBottomRequested();

    request.cancelToken = token;
    request.currentScheduleId = *schedule;
    request.locale = L()->localeName();
    request.message = requestMessage;
    request.queryContext = queryContext;
    request.selectedLessonId = selectedLessonId;
    request.selectedMemberId = options.selectedMemberId;

    QPointer<AiScheduleConversation> self(this);
    std::shared_ptr<ApiException> failure;
    try {
        AiService service(RequestClient::instance());
        const AiChatReplyV2 reply = co_await service.chatV2(std::move(request));
        if (!self || number != m_requestSequence)
            co_return;
        applyReply(prompt, reply);
        persistHistory();
        // Tells the screen once, with the reply and the end of the request together.
        finishRequest(number);
        co_return;
    } catch (...) {
        failure = ApiException::from(std::current_exception());
    }
    if (!self || number != m_requestSequence)
        co_return;
    // A cancelled request with a current number ends quietly: the chat gets no error line for it.
    if (token->isCancelled()) {
        finishRequest(number);
        co_return;
    }
    // Handled outside the chat, so neither an error line nor the composer text is added for it.
    if (failure->isAuthenticationFailure()) {
        PageRequest::handleException(*failure);
        finishRequest(number);
        co_return;
    }
    if (options.addUserMessage && fromComposer)
        setComposer(prompt);
    // The draft id is handed on only when the draft went with this request; otherwise the failure
    // cannot concern it, and no card is changed.
    applyDraftError(*failure, draftContext ? m_activeDraftId : std::nullopt);
    const QString text = failure->msg().value_or(QString()).isEmpty() ? L()->errorUnknown() : *failure->msg();
    // Stores the text, context and ids as they were sent, which is all retryMessage() needs to
    // repeat the request.
    m_messages.append(AiScheduleChatMessage::error(prompt, text, queryContext, requestMessage, selectedLessonId,
                                                   options.selectedMemberId));
    persistHistory();
    finishRequest(number);
}

// Clears what belongs to a running request and announces its end. An outdated number returns
// early, so it cannot clear the token or the busy state of a newer request.
void AiScheduleConversation::finishRequest(int number)
{
    if (number != m_requestSequence)
        return;
    m_cancelToken.reset();
    m_pendingPrompt.reset();
    m_pendingPromptShown = false;
    m_isGenerating = false;
    Q_EMIT changed();
    Q_EMIT scrollToBottomRequested();
}

// Takes a reply into the conversation: first the draft, then the subject of the next message, then
// the query context, and last the new message.
void AiScheduleConversation::applyReply(const QString &prompt, const AiChatReplyV2 &reply)
{
    std::optional<AiScheduleDraftV2> draft;
    if (reply.type() == QLatin1String("schedule_draft") && reply.scheduleDraft()) {
        // A new draft replaces the earlier ones: their messages lose the card, and only the
        // message appended at the end shows a draft.
        draft = reply.scheduleDraft();
        for (AiScheduleChatMessage &message : m_messages)
            message.draft.reset();
        rememberActiveDraft(*draft);
    }
    applyConversationContext(reply, draft);
    const std::optional<QString> schedule = currentScheduleId();
    // Reset first, so a reply without a context, or with one for another schedule, also ends the
    // previous one.
    m_queryContext.reset();
    if (reply.queryContext() && schedule && reply.queryContext()->scheduleId() == *schedule)
        m_queryContext = reply.queryContext();
    m_messages.append(AiScheduleChatMessage::assistant(prompt, reply));
}

// Makes the draft the subject of the next message. Draft and lesson action exclude each other, so
// the action's id and version go at the same time.
void AiScheduleConversation::rememberActiveDraft(const AiScheduleDraftV2 &draft)
{
    m_activeDraft = draft;
    m_activeDraftId = draft.draftId();
    m_activeDraftVersion = draft.version();
    m_activeLessonActionId.reset();
    m_activeLessonActionVersion.reset();
}

void AiScheduleConversation::clearActiveDraft()
{
    m_activeDraft.reset();
    m_activeDraftId.reset();
    m_activeDraftVersion.reset();
}

// Closes the cards a user could still act on. Confirmed ones and those with any other status keep
// it.
void AiScheduleConversation::expireOpenItems()
{
    for (AiScheduleChatMessage &message : m_messages) {
        if (message.draft && message.draft->status() == AiScheduleDraftV2::statusDraft)
            message.draft = message.draft->copyWith(AiScheduleDraftV2::statusExpired);
        if (message.lessonAction && message.lessonAction->status() == AiLessonActionV2::statusPending)
            message.lessonAction = message.lessonAction->expired();
    }
}

// Decides what the next message will refer to, from the context the server sent with the reply. A
// usable draft or lesson action becomes the subject and displaces the other kind. A reply without
// any context falls back to its own card, and a context that names nothing usable ends the subject
// altogether.
void AiScheduleConversation::applyConversationContext(const AiChatReplyV2 &reply,
                                                      const std::optional<AiScheduleDraftV2> &draft)
{
    const AiConversationContextV2 &context = reply.context();
    if (context.kind() == AiConversationContextKind::draft && context.id() && context.version()) {
        m_activeLessonActionId.reset();
        m_activeLessonActionVersion.reset();
        // The reply's own draft was already remembered in applyReply(). If that is "d1" and the
        // context names "d2", "d1" stays active, since "d2" would not fit the stored draft.
        if (draft && draft->draftId() != *context.id())
            return;
        m_activeDraftId = context.id();
        m_activeDraftVersion = context.version();
        return;
    }
    if (context.kind() == AiConversationContextKind::lessonAction && context.id() && context.version()) {
        clearActiveDraft();
        m_activeLessonActionId = context.id();
        m_activeLessonActionVersion = context.version();
        return;
    }
    // With no context sent, the card in the reply becomes the subject. A reply of plain text
    // changes nothing, so the talk about the current draft or action goes on.
    if (!reply.hasContext()) {
        if (draft) {
            rememberActiveDraft(*draft);
        } else if (reply.type() == QLatin1String("lesson_action") && reply.lessonAction()) {
            clearActiveDraft();
            m_activeLessonActionId = reply.lessonAction()->actionId();
            m_activeLessonActionVersion = reply.lessonAction()->version();
        }
        return;
    }
    // The server sent a context, but with no subject that could be used. The cards still open are
    // marked expired, so they no longer offer something the conversation has left behind.
    clearActiveDraft();
    m_activeLessonActionId.reset();
    m_activeLessonActionVersion.reset();
    expireOpenItems();
}

// Brings the draft's cards in line with what a failure says about it. Without a draft id, or with
// a failure of another kind, nothing changes; the caller shows the error text itself.
void AiScheduleConversation::applyDraftError(const ApiException &failure, const std::optional<QString> &draftId)
{
    if (!draftId)
        return;
    if (AiService::isDraftExpired(failure)) {
        for (AiScheduleChatMessage &message : m_messages) {
            if (message.draft && message.draft->draftId() == *draftId)
                message.draft = message.draft->copyWith(AiScheduleDraftV2::statusExpired);
        }
        // Another draft may have become active in the meantime; that one is kept.
        if (m_activeDraftId == draftId)
            clearActiveDraft();
        return;
    }
    if (AiService::isDraftChanged(failure)) {
        // The failure may bring the draft as the server has it now. The cards take it over, and so
        // do the active id and version, so the next edit is sent with the current version. If it
        // brings none, the cards stay as they are.
        if (const std::optional<AiScheduleDraftV2> latest = AiService::latestDraft(failure)) {
            for (AiScheduleChatMessage &message : m_messages) {
                if (message.draft && message.draft->draftId() == *draftId)
                    message.draft = latest;
            }
            rememberActiveDraft(*latest);
        }
    }
}

// Stops the running chat request and restores the state before it was sent: the user's line leaves
// the chat and its words return to the composer.
void AiScheduleConversation::cancelGenerating()
{
    if (!m_isGenerating)
        return;
    // Raised before the token is cancelled, so the waiting send() sees an outdated number whenever
    // it wakes and leaves the cleaning up to this method.
    ++m_requestSequence;
    if (m_cancelToken)
        m_cancelToken->cancel();
    m_cancelToken.reset();
    // Removes the last line only if it is the user's and has the words of this request, so no
    // other message is lost.
    if (m_pendingPromptShown && !m_messages.isEmpty() && m_messages.last().isUser
        && (!m_pendingPrompt || m_messages.last().text == *m_pendingPrompt))
        m_messages.removeLast();
    if (m_pendingPromptShown && m_pendingPrompt && !m_pendingPrompt->isEmpty())
        setComposer(*m_pendingPrompt);
    m_pendingPrompt.reset();
    m_pendingPromptShown = false;
    m_isGenerating = false;
    Q_EMIT changed();
    persistHistory();
}

// Repeats a failed request. The error line and the user's line before it are taken out, because
// send() adds the prompt and the new outcome again.
QCoro::Task<void> AiScheduleConversation::retryMessage(int index)
{
    if (busy() || index < 0 || index >= m_messages.size())
        co_return;
    // A copy, as the message itself is removed from the list before its fields are used.
    const AiScheduleChatMessage failed = m_messages.at(index);
    if (!failed.retryPrompt)
        co_return;
    m_messages.removeAt(index);
    // After the removal the element before the error is still at index - 1. With the error at 5,
    // the prompt at 4 goes too, provided it is the user's and has the same text.
    if (index > 0 && m_messages.at(index - 1).isUser && m_messages.at(index - 1).text == *failed.retryPrompt)
        m_messages.removeAt(index - 1);
    AiScheduleSendOptions options;
    options.text = *failed.retryPrompt;
    options.queryContext = failed.queryContext;
    options.useMessageQueryContext = true;
    // Given in every case, with the prompt as a fallback, which makes send() skip both the
    // matching with candidates and the rewriting.
    options.retryRequestMessage = failed.retryRequestMessage.value_or(*failed.retryPrompt);
    options.selectedLessonId = failed.retrySelectedLessonId;
    options.selectedMemberId = failed.retrySelectedMemberId;
    co_await send(std::move(options));
}

void AiScheduleConversation::persistHistory()
{
    // The store writes the preferences file whole, a long chat's hundreds of kilobytes: the
    // changes of one turn are written once, in an event of its own after the screen's redraw.
    if (std::exchange(m_persistQueued, true))
        return;
    // The timer is tied to this and does not fire once the conversation is deleted. If
    // writeHistory() has already run by then, for instance from close(), the flag is clear and
    // nothing is written twice.
    QTimer::singleShot(0, this, [this] {
        if (m_persistQueued)
            writeHistory();
    });
}

void AiScheduleConversation::writeHistory()
{
    // Cleared even when nothing is written below, so that a later change can queue a write again.
    m_persistQueued = false;
    // Until the stored chat is read, writing would put the empty one in its place.
    if (m_restoring)
        return;
    AiScheduleChatHistorySnapshot snapshot;
    // The store keeps the last messages only: a long chat writes no more than those.
    const qsizetype first = std::max<qsizetype>(0, m_messages.size() - AiScheduleChatHistoryStore::keptMessages);
    for (qsizetype index = first; index < m_messages.size(); ++index)
        snapshot.messages.append(m_messages.at(index).toJson());
    // What the next message refers to is stored with the messages, so a restored chat can go on
    // with the same draft or action.
    snapshot.activeDraft = m_activeDraft;
    snapshot.activeDraftId = m_activeDraftId;
    snapshot.activeDraftVersion = m_activeDraftVersion;
    snapshot.activeLessonActionId = m_activeLessonActionId;
    snapshot.activeLessonActionVersion = m_activeLessonActionVersion;
    snapshot.queryContext = m_queryContext;
    snapshot.deletedCreatedLessonIds = m_deletedCreatedLessonIds;
    // The store reads its own members only before its first suspension, so a temporary serves.
    AiScheduleChatHistoryStore(m_clock).save(std::move(snapshot));
}

// Ends the conversation's work when its screen goes. The raised number makes a running send()
// return without adding anything, and the history is written at once, since a queued write would
// be lost with the object.
void AiScheduleConversation::close()
{
    ++m_requestSequence;
    if (m_cancelToken)
        m_cancelToken->cancel();
    m_cancelToken.reset();
    writeHistory();
}

// Uses the first student with a name that is not blank; the general hint serves while the list is
// empty or still loading.
QString AiScheduleConversation::inputHint() const
{
    for (const AiMemberV2 &member : m_suggestionMembers) {
        if (!member.name().trimmed().isEmpty())
            return L()->aiScheduleInputHintNamed(member.name().trimmed());
    }
    return L()->aiScheduleInputHint();
}

// Puts a new state of a draft into all messages that show it. It stays the subject of the next
// message only when asked for and still open; otherwise it is dropped as subject, but only if it
// was the active one.
void AiScheduleConversation::replaceDraft(const AiScheduleDraftV2 &draft, bool keepActive)
{
    for (AiScheduleChatMessage &message : m_messages) {
        if (message.draft && message.draft->draftId() == draft.draftId())
            message.draft = draft;
    }
    if (keepActive && draft.status() == AiScheduleDraftV2::statusDraft)
        rememberActiveDraft(draft);
    else if (m_activeDraftId == draft.draftId())
        clearActiveDraft();
}

// Adds the line, stores it and scrolls to it. changed() comes before the scroll request, so the
// list has the new line by then.
void AiScheduleConversation::addOperationError(const QString &text)
{
    m_messages.append(AiScheduleChatMessage::operationError(text));
    Q_EMIT changed();
    persistHistory();
    Q_EMIT scrollToBottomRequested();
}

// Sends an edit of an open draft, built by memberEdit(), slotEdit() or membersEdit(), and returns
// true only when the server took it. The arguments are values because they are needed after the
// wait, when the caller's objects may be gone.
QCoro::Task<bool> AiScheduleConversation::patchDraft(AiScheduleDraftV2 draft, QJsonObject edit)
{
    if (busy() || draft.status() != AiScheduleDraftV2::statusDraft || edit.isEmpty())
        co_return false;
    m_isUpdatingDraft = true;
    Q_EMIT changed();
    QPointer<AiScheduleConversation> self(this);
    std::shared_ptr<ApiException> failure;
    try {
        AiService service(RequestClient::instance());
        // The version goes along with the edit, so the server can tell which state of the draft it
        // was made on; applyDraftError() deals with a failure that says the draft has changed.
        const AiScheduleDraftV2 updated = co_await service.updateScheduleDraftV2(draft.draftId(), edit, draft.version());
        if (!self)
            co_return false;
        replaceDraft(updated, true);
        m_isUpdatingDraft = false;
        Q_EMIT changed();
        persistHistory();
        co_return true;
    } catch (...) {
        failure = ApiException::from(std::current_exception());
    }
    if (!self)
        co_return false;
    // Cleared before the error is shown, so that whoever reacts to changed() finds the
    // conversation idle.
    m_isUpdatingDraft = false;
    if (failure->isAuthenticationFailure()) {
        Q_EMIT changed();
        PageRequest::handleException(*failure);
        co_return false;
    }
    applyDraftError(*failure, draft.draftId());
    QString text = failure->msg().value_or(QString());
    // A failure without words of its own gets a local text, chosen by its code.
    if (text.isEmpty())
        text = failure->code() == 4303 ? L()->aiDraftUpdatedRetry() : L()->errorUnknown();
    addOperationError(text);
    co_return false;
}

// Tells the rest of the app that lessons have changed: statistics by an event, the timetable by a
// refresh that is started and not waited for.
void AiScheduleConversation::refreshScheduleAfterConfirm()
{
    EventBus::bus().emit(Events::refreshStatistics);
    if (auto *cache = ServiceLocator::instance().find<NewLessonDateSource>()) {
        // The source is a parameter and not a capture. Parameters are copied into the coroutine's
        // frame, while captures live in the lambda object, which is gone at the end of this
        // statement even if the refresh is still waiting.
        [](NewLessonDateSource *source) -> QCoro::Task<void> {
            try {
                co_await source->refresh();
            } catch (...) {
                // The timetable shows what it had; its own reload picks the lesson up.
            }
        }(cache);
    }
}

// Writes a confirmed card into the stored chat. It works on its parameters alone, because it is
// called when the conversation no longer exists. draftId is the id of the draft or of the action,
// whichever of the two is given.
QCoro::Task<void> AiScheduleConversation::storeConfirmed(const Clock &clock, QString draftId,
                                                         std::optional<AiScheduleDraftV2> draft,
                                                         std::optional<AiLessonActionV2> action)
{
    // The screen closed while confirming: the stored conversation still has to show it done.
    const QString stored = co_await AiScheduleChatHistoryStore::readStored();
    std::optional<AiScheduleChatHistorySnapshot> snapshot = AiScheduleChatHistoryStore::parse(stored, clock.now());
    if (!snapshot)
        co_return;
    // Edits the stored JSON in place, by the keys toJson() writes, so the other messages stay
    // exactly as they were.
    for (QJsonObject &message : snapshot->messages) {
        if (draft && message.value(u"draft").toObject().value(u"draftId").toString() == draftId)
            message.insert(u"draft", draft->toJson());
        if (action && message.value(u"lessonAction").toObject().value(u"actionId").toString() == draftId)
            message.insert(u"lessonAction", action->toJson());
    }
    if (draft && snapshot->activeDraftId == draftId) {
        snapshot->activeDraft = draft;
        snapshot->activeDraftVersion = draft->version();
    }
    // A confirmed action is finished and is no longer the subject of the next message, whereas a
    // confirmed draft stays active with its new version.
    if (action && snapshot->activeLessonActionId == draftId) {
        snapshot->activeLessonActionId.reset();
        snapshot->activeLessonActionVersion.reset();
    }
    // A local lives in the coroutine's frame, so the store is still there while its save() is
    // awaited.
    AiScheduleChatHistoryStore store(clock);
    co_await store.save(std::move(*snapshot));
}

// Confirms an open draft, which makes the lesson. It does nothing while busy, for a draft that is
// closed, not confirmable or without an id, or while an earlier confirmation of it is still open.
QCoro::Task<void> AiScheduleConversation::confirmDraft(AiScheduleDraftV2 draft)
{
    if (busy() || draft.status() != AiScheduleDraftV2::statusDraft || !draft.canConfirm() || draft.draftId().isEmpty()
        || isUnconfirmed(draft))
        co_return;
    m_isConfirmingDraft = true;
    Q_EMIT changed();
    QPointer<AiScheduleConversation> self(this);
    // Taken before the wait, since the conversation's members cannot be read any more once it is
    // gone.
    const Clock &clock = m_clock;
    std::shared_ptr<ApiException> failure;
    try {
        AiService service(RequestClient::instance());
        // The entry is looked up by the confirm path, so a new try for the same card goes through
        // the same entry as the last one.
        auto call = m_confirmActions[aiConversationConfirmPath(draft)].run(
            [&] { return service.confirmScheduleDraftV2(draft.draftId(), draft.version()); });
        const AiScheduleConfirmResultV2 result = co_await std::move(call);
        const std::optional<qint64> version = result.version();
        // A successful answer without a status still means confirmed; an empty status would leave
        // the card in none of the known states.
        const QString status = result.status().isEmpty() ? AiScheduleDraftV2::statusConfirmed : result.status();
        const AiScheduleDraftV2 confirmed = draft.copyWith(status, version, result.lessonId());
        // Done before the check of self: the lesson exists now, and the timetable has to learn of
        // it even if the chat has been closed.
        refreshScheduleAfterConfirm();
        if (!self) {
            storeConfirmed(clock, draft.draftId(), confirmed, std::nullopt);
            co_return;
        }
        for (AiScheduleChatMessage &message : m_messages) {
            if (message.draft && message.draft->draftId() == draft.draftId())
                message.draft = confirmed;
        }
        m_activeDraft = confirmed;
        // Id and version stay together. With version 4 the next message can refer to the confirmed
        // draft as id plus 4; without a version both are unset and no draft is sent.
        m_activeDraftId = version ? std::optional<QString>(confirmed.draftId()) : std::nullopt;
        m_activeDraftVersion = version;
        m_activeLessonActionId.reset();
        m_activeLessonActionVersion.reset();
        m_isConfirmingDraft = false;
        Q_EMIT changed();
        persistHistory();
        co_return;
    } catch (...) {
        failure = ApiException::from(std::current_exception());
    }
    if (!self)
        co_return;
    m_isConfirmingDraft = false;
    if (failure->isAuthenticationFailure()) {
        Q_EMIT changed();
        PageRequest::handleException(*failure);
        co_return;
    }
    // Leaves before applyDraftError(), as an open outcome says nothing about the draft.
    // dropUnconfirmedNotice() later finds this line by its text, so both places must use the same
    // string.
    if (failure->isOutcomeUnknown()) {
        // The lesson may have been made: the card waits for the app to find out.
        addOperationError(L()->aiConfirmUnconfirmed());
        co_return;
    }
    applyDraftError(*failure, draft.draftId());
    addOperationError(failure->msg().value_or(QString()).isEmpty() ? L()->errorUnknown() : *failure->msg());
}

// Confirms a pending change to a lesson, along the same path as confirmDraft(). The action's id in
// m_confirmingLessonActionId takes the place of a flag: it makes busy() true and tells which card
// is at work.
QCoro::Task<void> AiScheduleConversation::confirmLessonAction(AiLessonActionV2 action)
{
    if (busy() || action.status() != AiLessonActionV2::statusPending || !action.canConfirm() || action.actionId().isEmpty()
        || isUnconfirmed(action))
        co_return;
    m_confirmingLessonActionId = action.actionId();
    Q_EMIT changed();
    QPointer<AiScheduleConversation> self(this);
    const Clock &clock = m_clock;
    std::shared_ptr<ApiException> failure;
    try {
        AiService service(RequestClient::instance());
        auto call = m_confirmActions[aiConversationConfirmPath(action)].run(
            [&] { return service.confirmLessonActionV2(action.actionId(), action.version()); });
        const AiLessonActionConfirmResultV2 result = co_await std::move(call);
        const QString status = result.status().trimmed().isEmpty() ? AiLessonActionV2::statusConfirmed : result.status();
        // The state arrives as text. "1" gives 1, while empty or other text gives nothing;
        // toLongLong() returns 0 for those, so only the flag tells a failed reading from a real
        // "0".
        bool isNumber = false;
        const qint64 parsed = result.lessonState().toLongLong(&isNumber);
        const std::optional<qint64> lessonState = isNumber ? std::optional<qint64>(parsed) : std::nullopt;
        refreshScheduleAfterConfirm();
        if (!self) {
            storeConfirmed(clock, action.actionId(), std::nullopt, aiConversationConfirmed(action, status));
            co_return;
        }
        showActionConfirmed(action, status);
        // Lists shown earlier in the chat still hold the lesson's former state, so they are
        // brought up to date along with the card.
        markListedLesson(action, lessonState);
        m_activeLessonActionId.reset();
        m_activeLessonActionVersion.reset();
        m_confirmingLessonActionId.reset();
        Q_EMIT changed();
        persistHistory();
        co_return;
    } catch (...) {
        failure = ApiException::from(std::current_exception());
    }
    if (!self)
        co_return;
    m_confirmingLessonActionId.reset();
    if (failure->isAuthenticationFailure()) {
        Q_EMIT changed();
        PageRequest::handleException(*failure);
        co_return;
    }
    if (failure->isOutcomeUnknown()) {
        // The change may have been made: the card waits for the app to find out.
        addOperationError(L()->aiConfirmUnconfirmed());
        co_return;
    }
    // The action can no longer be confirmed, so its cards are closed and it stops being the
    // subject of the next message. After other failures the card stays open for another try.
    if (AiService::isLessonActionExpired(*failure)) {
        for (AiScheduleChatMessage &message : m_messages) {
            if (message.lessonAction && message.lessonAction->actionId() == action.actionId())
                message.lessonAction = message.lessonAction->expired();
        }
        m_activeLessonActionId.reset();
        m_activeLessonActionVersion.reset();
    }
    addOperationError(failure->msg().value_or(QString()).isEmpty() ? L()->aiLessonActionExpired() : *failure->msg());
}

// Replaces every copy of the action in the chat by one confirmed version, built once before the
// loop.
void AiScheduleConversation::showActionConfirmed(const AiLessonActionV2 &action, const QString &status)
{
    const AiLessonActionV2 confirmed = aiConversationConfirmed(action, status);
    for (AiScheduleChatMessage &message : m_messages) {
        if (message.lessonAction && message.lessonAction->actionId() == action.actionId())
            message.lessonAction = confirmed;
    }
}

// Gives the listed lessons touched by the action their new state, which may also be none.
void AiScheduleConversation::markListedLesson(const AiLessonActionV2 &action, std::optional<qint64> lessonState)
{
    for (AiScheduleChatMessage &message : m_messages) {
        for (AiLessonCandidateV2 &candidate : message.lessonCandidates) {
            // The id alone is not enough: the start must match too, and be known on both sides. A
            // candidate with the same lesson id but another start is left as it is.
            if (candidate.lessonId() == action.lessonId() && candidate.startTime() && action.startTime()
                && *candidate.startTime() == *action.startTime())
                candidate = candidate.withLessonState(lessonState);
        }
    }
}

// Opens the page of the lesson made from the draft and waits until it is closed, to learn whether
// the lesson was deleted there. Without a lesson id there is nothing to open.
QCoro::Task<void> AiScheduleConversation::viewCreatedLesson(AiScheduleDraftV2 draft)
{
    const QString lessonId = draft.confirmedLessonId().value_or(QString());
    auto *navigator = locate<RouteNavigator>();
    if (lessonId.isEmpty() || !navigator)
        co_return;
    QPointer<AiScheduleConversation> self(this);
    QVariantMap arguments{{QString::fromLatin1("lessonId"), lessonId}};
    if (draft.startTime())
        arguments.insert(QString::fromLatin1("selectedDateTime"), *draft.startTime());
    const QVariant result = co_await navigator->push(QString::fromLatin1("/lessonDetailPage"), arguments);
    // canConvert is asked first, because value() on a result of another type gives a default
    // value, which could be mistaken for a real answer.
    if (!self || !result.canConvert<LessonDetailResult>() || result.value<LessonDetailResult>() != LessonDetailResult::deleted)
        co_return;
    // Remembered by lesson id and stored with the history, so it is still known after the chat is
    // restored.
    m_deletedCreatedLessonIds.insert(lessonId);
    Q_EMIT changed();
    persistHistory();
}

// Fetches the students to choose from for a draft, or for one of its slots. No value means there
// is nothing to choose; outside the early refusal and an authentication failure, the user has then
// been told by a toast.
QCoro::Task<std::optional<QList<AiMemberV2>>> AiScheduleConversation::membersToOffer(
    AiScheduleDraftV2 draft, std::optional<AiDraftMemberSlotV2> slot)
{
    if (busy() || draft.status() != AiScheduleDraftV2::statusDraft)
        co_return std::nullopt;
    // Holds off other operations during the fetch alone. It is cleared again before the list is
    // returned, so the edit that follows the choice gets past busy().
    m_isUpdatingDraft = true;
    Q_EMIT changed();
    QPointer<AiScheduleConversation> self(this);
    QList<AiMemberV2> fetched;
    try {
        AiService service(RequestClient::instance());
        fetched = co_await service.listAiSelectableMembers();
    } catch (...) {
        const auto failure = ApiException::from(std::current_exception());
        if (!self)
            co_return std::nullopt;
        m_isUpdatingDraft = false;
        Q_EMIT changed();
        if (failure->isAuthenticationFailure())
            PageRequest::handleException(*failure);
        else
            Q_EMIT errorToastRequested(failure->msg().value_or(QString()).isEmpty() ? L()->errorUnknown() : *failure->msg());
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    m_isUpdatingDraft = false;
    Q_EMIT changed();
    QList<AiMemberV2> offered;
    const QList<AiMemberV2> current = draft.members();
    // Without a slot the whole selection is open: the draft's own students come first, in their
    // order and with fresh data where fetched, then the others. A draft with A and B and a fetch
    // of B and C gives A, B, C.
    if (!slot) {
        offered = current;
        for (const AiMemberV2 &member : fetched) {
            const auto same = std::find_if(offered.begin(), offered.end(),
                                           [&](const AiMemberV2 &placed) { return placed.id() == member.id(); });
            if (same != offered.end())
                *same = member;
            else
                offered.append(member);
        }
    } else {
        // For a slot the students already in the draft are left out, so none can be placed twice.
        // With A and B in the draft and B and C fetched, only C is offered.
        for (const AiMemberV2 &member : fetched) {
            const bool inDraft = std::any_of(current.begin(), current.end(),
                                             [&](const AiMemberV2 &placed) { return placed.id() == member.id(); });
            if (!inDraft)
                offered.append(member);
        }
    }
    if (offered.isEmpty()) {
        Q_EMIT toastRequested(L()->aiNoSelectableStudents());
        co_return std::nullopt;
    }
    co_return offered;
}

QJsonObject AiScheduleConversation::memberEdit(const QString &memberId)
{
    return QJsonObject{{QStringLiteral("memberId"), memberId}};
}

// Places a student in one slot of the draft; slot and student are nested under memberSelection,
// unlike the flat form of memberEdit().
QJsonObject AiScheduleConversation::slotEdit(const QString &slotId, const QString &memberId)
{
    return QJsonObject{{QStringLiteral("memberSelection"),
                        QJsonObject{{QStringLiteral("slotId"), slotId}, {QStringLiteral("memberId"), memberId}}}};
}

// Picks the form of the edit by the draft's protocol. One id "7" gives {"memberId": "7"} for a
// draft without the multi-member protocol and {"memberIds": ["7"]} for one with it. No ids or
// several go as a list in both cases, so first() is called only on a list of one.
QJsonObject AiScheduleConversation::membersEdit(const AiScheduleDraftV2 &draft, const QStringList &ids)
{
    if (draft.usesMultiMemberProtocol() || ids.size() != 1)
        return QJsonObject{{QStringLiteral("memberIds"), QJsonArray::fromStringList(ids)}};
    return memberEdit(ids.first());
}

// Answers the question which student was meant: the original question is sent again with the
// student's id and the context of that message. No user line is added, since the question already
// stands in the chat.
QCoro::Task<void> AiScheduleConversation::selectQueryMember(int index, AiMemberV2 member)
{
    if (busy() || index < 0 || index >= m_messages.size())
        co_return;
    const AiScheduleChatMessage &message = m_messages.at(index);
    AiScheduleSendOptions options;
    options.text = message.originalMessage.value_or(message.prompt);
    options.selectedMemberId = member.id();
    options.queryContext = message.queryContext;
    options.useMessageQueryContext = true;
    options.addUserMessage = false;
    co_await send(std::move(options));
}

// Sends the request again for the picked lesson. Only a candidate in state 0 is accepted, the same
// test by which latestAssistantWithChoices() counts a lesson as open.
QCoro::Task<void> AiScheduleConversation::selectLessonCandidate(int index, AiLessonCandidateV2 candidate)
{
    if (busy() || index < 0 || index >= m_messages.size() || candidate.lessonState() != 0)
        co_return;
    const AiScheduleChatMessage &message = m_messages.at(index);
    const QString original = message.originalMessage.value_or(QString()).trimmed();
    AiScheduleSendOptions options;
    // Without an original question a prompt is built from the candidate, so send() does not stop
    // at an empty text.
    options.text = original.isEmpty() ? aiLessonCandidateCompletionPrompt(candidate) : original;
    options.selectedLessonId = candidate.lessonId();
    options.addUserMessage = false;
    co_await send(std::move(options));
}

// The index of the last message if it still offers something to pick. Older offers do not count,
// and neither does a message with a pending action, so a prompt typed then goes to the server.
std::optional<int> AiScheduleConversation::latestAssistantWithChoices() const
{
    if (m_messages.isEmpty())
        return std::nullopt;
    const AiScheduleChatMessage &last = m_messages.last();
    if (last.isUser || (last.lessonAction && last.lessonAction->status() == AiLessonActionV2::statusPending))
        return std::nullopt;
    const bool openLesson = std::any_of(last.lessonCandidates.begin(), last.lessonCandidates.end(),
                                        [](const AiLessonCandidateV2 &candidate) { return candidate.lessonState() == 0; });
    bool draftChoices = false;
    if (last.draft && last.draft->status() == AiScheduleDraftV2::statusDraft) {
        draftChoices = !last.draft->memberCandidates().isEmpty();
        // A slot counts while it has no student yet but has candidates; a filled one no longer
        // asks for a choice.
        for (const AiDraftMemberSlotV2 &slot : last.draft->memberSlots())
            draftChoices = draftChoices || (!slot.member() && !slot.memberCandidates().isEmpty());
    }
    if (!last.memberCandidates.isEmpty() || openLesson || draftChoices)
        return int(m_messages.size() - 1);
    return std::nullopt;
}

// Carries out a choice matched from the user's words as if the candidate had been picked on its
// card. The id is looked up once more among the message's candidates, and nothing happens if it is
// not there.
QCoro::Task<void> AiScheduleConversation::applyVoiceCandidateChoice(int index, AiVoiceCandidateChoice choice)
{
    // A copy, because the calls below wait and send() appends to the list, which could leave a
    // reference pointing at moved elements.
    const AiScheduleChatMessage message = m_messages.at(index);
    switch (choice.kind) {
    case AiVoiceCandidateKind::member:
        if (const auto member = aiConversationFind(message.memberCandidates, &AiMemberV2::id, choice.id))
            co_await selectQueryMember(index, *member);
        break;
    case AiVoiceCandidateKind::lesson:
        if (const auto candidate = aiConversationFind(message.lessonCandidates, &AiLessonCandidateV2::lessonId, choice.id))
            co_await selectLessonCandidate(index, *candidate);
        break;
    case AiVoiceCandidateKind::draftMember:
        if (!message.draft)
            break;
        // A choice without a slot is for the draft as a whole and goes by its own list of
        // candidates; with a slot, only that slot's list counts.
        if (!choice.slotId) {
            if (aiConversationFind(message.draft->memberCandidates(), &AiMemberV2::id, choice.id))
                co_await patchDraft(*message.draft, memberEdit(choice.id));
            break;
        }
        for (const AiDraftMemberSlotV2 &slot : message.draft->memberSlots()) {
            if (slot.slotId() != *choice.slotId)
                continue;
            if (aiConversationFind(slot.memberCandidates(), &AiMemberV2::id, choice.id)) {
                co_await patchDraft(*message.draft, slotEdit(slot.slotId(), choice.id));
                co_return;
            }
        }
        break;
    }
}
#include "moc_ai_schedule_conversation.cpp"
