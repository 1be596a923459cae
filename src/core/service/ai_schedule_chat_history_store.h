#pragma once

#include "core/bean/ai/ai_conversation_context_v2.h"
#include "core/bean/ai/ai_schedule_draft_v2.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class Clock;

// The stored state of one conversation; the messages stay the chat screen's JSON objects.
struct AiScheduleChatHistorySnapshot {
    static constexpr int schemaVersion = 1;

    QList<QJsonObject> messages;
    std::optional<AiScheduleDraftV2> activeDraft;
    std::optional<QString> activeDraftId;
    std::optional<qint64> activeDraftVersion;
    std::optional<QString> activeLessonActionId;
    std::optional<qint64> activeLessonActionVersion;
    std::optional<AiQueryContextV2> queryContext;
    QSet<QString> deletedCreatedLessonIds;

    // Nothing unless an object of schema 1 with a "messages" array.
    static std::optional<AiScheduleChatHistorySnapshot> tryParse(const QJsonValue &value);
    QJsonObject toJson() const;
    // Drafts and lesson actions whose expiry is not after now, shown as lapsed and no longer open.
    AiScheduleChatHistorySnapshot expireStale(const QDateTime &now) const;
};

// The scheduling assistant's chat history, kept per user in the preferences. Loading, saving
// and clearing never fail: an unreadable value is no history, a failed write is ignored.
class AiScheduleChatHistoryStore {
public:
    static inline const QString keyPrefix = QStringLiteral("aiScheduleChatHistory.");
    static constexpr int keptMessages = 50;

    explicit AiScheduleChatHistoryStore(const Clock &clock);

    // The current user's snapshot, with what lapsed meanwhile expired at the clock's time.
    std::optional<AiScheduleChatHistorySnapshot> load() const;
    // load() in two steps, for a long chat read off the window's thread: the current user's
    // stored text once the writes asked before are done (empty for none), and that text read
    // with what lapsed by `now` expired, which touches nothing else and so runs on any thread.
    static QCoro::Task<QString> readStored();
    static std::optional<AiScheduleChatHistorySnapshot> parse(const QString &stored, const QDateTime &now);
    // Writes the snapshot with its last 50 messages; the text is made and written on a worker
    // thread, a long chat's taking a few frames.
    QCoro::Task<void> save(AiScheduleChatHistorySnapshot snapshot);
    // Removes the stored user's history; does nothing without a store or a plausible user
    // id, and ignores a failed removal.
    QCoro::Task<void> clearCurrentUser();

    // The stored user id trimmed, when it is 1 to 19 digits without a leading zero.
    static QString validUserId(const QString &stored);

private:
    const Clock &m_clock;
};
