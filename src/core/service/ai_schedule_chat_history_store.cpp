/*
 * Keeps one conversation's state as compact JSON text in the preferences, under a key made from
 * the stored user id. save() writes through toJson(); load(), or readStored() followed by parse(),
 * comes back through tryParse() and then expireStale(), so a caller receives a snapshot whose
 * lapsed drafts and actions are already closed. Store and key are looked up afresh on each call,
 * so a change of user is followed, and without either of them a call returns nothing or does
 * nothing.
 */
#include "core/service/ai_schedule_chat_history_store.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/bean/ai/ai_json.h"
#include "core/bean/ai/ai_lesson_action_v2.h"
#include "core/json/json_read.h"
#include "core/service/storage_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace {
// The key of the signed-in user's history; empty without a plausible user id.
QString aiHistoryKey(const StorageService &storage)
{
    // A stored " 42 " gives "aiScheduleChatHistory.42"; an empty result tells the callers to leave
    // the preferences alone.
    const QString userId = AiScheduleChatHistoryStore::validUserId(storage.getString(FramePrefs::userId));
    return userId.isEmpty() ? QString() : AiScheduleChatHistoryStore::keyPrefix + userId;
}

// Without an expiry nothing lapses. The bound is inclusive: an expiry of 10:00:00 has lapsed when
// now is 10:00:00.
bool aiHistoryLapsed(const std::optional<QDateTime> &expiresAt, const QDateTime &now)
{
    return expiresAt && *expiresAt <= now;
}
} // namespace

std::optional<AiScheduleChatHistorySnapshot> AiScheduleChatHistorySnapshot::tryParse(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject json = value.toObject();
    // The version must match exactly: a snapshot of schema 2 is dropped whole rather than read in
    // part.
    const QJsonValue schema = json.value(u"schemaVersion");
    if (!JsonRead::isInteger(schema) || schema.toInteger() != schemaVersion)
        return std::nullopt;
    const QJsonValue messages = json.value(u"messages");
    if (!messages.isArray())
        return std::nullopt;

    AiScheduleChatHistorySnapshot snapshot;
    const QJsonArray array = messages.toArray();
    // An entry that is no object is skipped and the others keep their order, so one bad message
    // does not cost the conversation.
    for (const QJsonValue &message : array)
        if (message.isObject())
            snapshot.messages.append(message.toObject());
    snapshot.activeDraft = AiJson::objectOf<AiScheduleDraftV2>(json.value(u"activeDraft"));
    snapshot.activeDraftId = AiJson::nullableText(json.value(u"activeDraftId"));
    snapshot.activeDraftVersion = AiJson::intValue(json.value(u"activeDraftVersion"));
    snapshot.activeLessonActionId = AiJson::nullableText(json.value(u"activeLessonActionId"));
    snapshot.activeLessonActionVersion = AiJson::intValue(json.value(u"activeLessonActionVersion"));
    snapshot.queryContext = AiQueryContextV2::tryParse(json.value(u"queryContext"));
    const QJsonValue deleted = json.value(u"deletedCreatedLessonIds");
    const QStringList deletedIds = AiJson::stringList(deleted);
    snapshot.deletedCreatedLessonIds = QSet<QString>(deletedIds.begin(), deletedIds.end());
    return snapshot;
}

QJsonObject AiScheduleChatHistorySnapshot::toJson() const
{
    QJsonArray kept;
    // Starts at the first of the last 50: 53 messages give 53 - 50 = 3, so 3 to 52 are kept, and
    // 10 messages give -40, raised to 0. The sizes are signed, so the subtraction cannot wrap.
    for (qsizetype i = std::max<qsizetype>(0, messages.size() - AiScheduleChatHistoryStore::keptMessages);
         i < messages.size(); ++i)
        kept.append(messages.at(i));
    QJsonObject json{{QStringLiteral("schemaVersion"), schemaVersion}, {QStringLiteral("messages"), kept}};
    AiJson::insertIfSet(json, u"activeDraft", activeDraft);
    AiJson::insertIfSet(json, u"activeDraftId", activeDraftId);
    AiJson::insertIfSet(json, u"activeDraftVersion", activeDraftVersion);
    AiJson::insertIfSet(json, u"activeLessonActionId", activeLessonActionId);
    AiJson::insertIfSet(json, u"activeLessonActionVersion", activeLessonActionVersion);
    AiJson::insertIfSet(json, u"queryContext", queryContext);
    if (!deletedCreatedLessonIds.isEmpty()) {
        // A QSet has no fixed iteration order; sorting makes equal sets give the same text.
        QStringList ids(deletedCreatedLessonIds.begin(), deletedCreatedLessonIds.end());
        ids.sort();
        json.insert(u"deletedCreatedLessonIds", QJsonArray::fromStringList(ids));
    }
    return json;
}

// Works on a copy and leaves this snapshot as it was. The messages are gone through first, each
// closing its own lapsed draft or action, and the active draft is then checked by itself.
AiScheduleChatHistorySnapshot AiScheduleChatHistorySnapshot::expireStale(const QDateTime &now) const
{
    AiScheduleChatHistorySnapshot result = *this;
    // The three go together: AiService::chatBody() throws when it gets a draft id without its
    // version or the reverse.
    const auto clearDraft = [&result] {
        result.activeDraft.reset();
        result.activeDraftId.reset();
        result.activeDraftVersion.reset();
    };
    for (QJsonObject &message : result.messages) {
        const QJsonValue draftValue = message.value(u"draft");
        if (draftValue.isObject()) {
            const auto draft = AiScheduleDraftV2::fromJson(draftValue.toObject());
            // Only an open draft can expire; one with any other status keeps it, however old it
            // is.
            if (draft.status() == AiScheduleDraftV2::statusDraft
                && aiHistoryLapsed(draft.expiresAt(), now)) {
                message.insert(u"draft", draft.copyWith(AiScheduleDraftV2::statusExpired).toJson());
                message.insert(u"actionsLocked", true);
                // An older message's lapsed draft must not close a newer one that is still open,
                // so the ids have to match.
                if (result.activeDraftId == draft.draftId())
                    clearDraft();
            }
        }
        const QJsonValue actionValue = message.value(u"lessonAction");
        if (actionValue.isObject()) {
            const auto action = AiLessonActionV2::fromJson(actionValue.toObject());
            if (action.status() == AiLessonActionV2::statusPending
                && aiHistoryLapsed(action.expiresAt(), now)) {
                message.insert(u"lessonAction", action.expired().toJson());
                message.insert(u"actionsLocked", true);
                // Of the active action only the id and version are held, without its expiry, so
                // this match is the only place where they are cleared.
                if (result.activeLessonActionId == action.actionId()) {
                    result.activeLessonActionId.reset();
                    result.activeLessonActionVersion.reset();
                }
            }
        }
    }
    // The loop misses an active draft that no message carries, for example when its message fell
    // outside the 50 that toJson() keeps.
    if (result.activeDraft && result.activeDraft->status() == AiScheduleDraftV2::statusDraft
        && aiHistoryLapsed(result.activeDraft->expiresAt(), now))
        clearDraft();
    return result;
}

AiScheduleChatHistoryStore::AiScheduleChatHistoryStore(const Clock &clock)
    : m_clock(clock)
{
}

QString AiScheduleChatHistoryStore::validUserId(const QString &stored)
{
    // "42" passes, while "0", "007", "-5" and "12a" give an empty id. Trimming comes first because
    // "$" would also match before a final line break.
    static const QRegularExpression pattern(QStringLiteral("^[1-9][0-9]{0,18}$"));
    const QString id = stored.trimmed();
    return pattern.match(id).hasMatch() ? id : QString();
}

std::optional<AiScheduleChatHistorySnapshot> AiScheduleChatHistoryStore::load() const
{
    // Reads at once and does not wait for writes under way, which is what readStored() is for.
    StorageService *storage = locate<StorageService>();
    if (!storage)
        return std::nullopt;
    const QString key = aiHistoryKey(*storage);
    return key.isEmpty() ? std::nullopt : parse(storage->getString(key), m_clock.now());
}

QCoro::Task<QString> AiScheduleChatHistoryStore::readStored()
{
    StorageService *storage = locate<StorageService>();
    if (!storage)
        co_return QString();
    QString key = aiHistoryKey(*storage);
    if (key.isEmpty())
        co_return QString();
    co_return co_await storage->getStringWhenWritten(std::move(key));
}

std::optional<AiScheduleChatHistorySnapshot> AiScheduleChatHistoryStore::parse(const QString &stored,
                                                                               const QDateTime &now)
{
    if (stored.isEmpty())
        return std::nullopt;
    // Broken JSON or a root that is no object becomes an empty object here, which tryParse() then
    // refuses for its missing schemaVersion.
    const auto snapshot = AiScheduleChatHistorySnapshot::tryParse(QJsonDocument::fromJson(stored.toUtf8()).object());
    if (!snapshot)
        return std::nullopt;
    return snapshot->expireStale(now);
}

QCoro::Task<void> AiScheduleChatHistoryStore::save(AiScheduleChatHistorySnapshot snapshot)
{
    StorageService *storage = locate<StorageService>();
    if (!storage)
        co_return;
    // Worked out before the wait, so the snapshot goes to the user who was stored when save()
    // began, even if that changes during the write.
    QString key = aiHistoryKey(*storage);
    if (key.isEmpty())
        co_return;
    // The closure owns the snapshot, so building the text on the worker thread shares no data with
    // the caller.
    std::function<QString()> text = [snapshot = std::move(snapshot)] {
        return QString::fromUtf8(QJsonDocument(snapshot.toJson()).toJson(QJsonDocument::Compact));
    };
    try {
        co_await storage->setStringOffThread(std::move(key), std::move(text));
    } catch (...) {
        // The chat on screen is unaffected; the next save writes it whole again.
    }
}

QCoro::Task<void> AiScheduleChatHistoryStore::clearCurrentUser()
{
    StorageService *storage = locate<StorageService>();
    if (!storage)
        co_return;
    // The key comes from the stored user id, so this has to start while that id is still in the
    // preferences; afterwards there is no key and nothing is removed.
    QString key = aiHistoryKey(*storage);
    if (key.isEmpty())
        co_return;
    try {
        co_await storage->remove(std::move(key));
    } catch (...) {
        // A history left behind only costs space; signing out goes on.
    }
}
