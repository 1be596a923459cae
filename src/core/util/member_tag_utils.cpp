/*
 * Posts tag requests to the server through DirectClient and mirrors the outcome as a JSON array in
 * local storage. No list is held in memory: cached() decodes the stored text on each call, and
 * _saveCache() replaces it and then raises the revision, which tells listeners of the change. A
 * write posts first and touches the copy only after success. A shared count of finished writes
 * lets fetchTags() notice that its reply was overtaken.
 */
#include "core/util/member_tag_utils.h"

#include "core/app/member_prefs.h"
#include "core/app/service_locator.h"
#include "core/bean/member/member_tag_exception.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/direct_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/storage_service.h"

#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
int memberTagLocalWrites = 0;

const QString memberTagListPath = QStringLiteral("member/tag/list");
} // namespace

void MemberTagRevision::raise()
{
    ++m_value;
    Q_EMIT changed(m_value);
}

MemberTagRevision &MemberTagUtils::revision()
{
    // Never deleted, so the reference stays good until the process ends; the static also keeps the
    // logout handler to one registration.
    static MemberTagRevision *instance = [] {
        auto *made = new MemberTagRevision;
        EventBus::bus().on(Events::onLogout, [](const QVariant &) { _saveCache({}); });
        return made;
    }();
    return *instance;
}

int MemberTagUtils::localWrites()
{
    return memberTagLocalWrites;
}

void MemberTagUtils::noteWrite()
{
    ++memberTagLocalWrites;
}

QList<MemberTag> MemberTagUtils::cached()
{
    const StorageService *storage = locate<StorageService>();
    const QString text = storage ? storage->getString(MemberPrefs::memberTagsCache) : QString();
    if (text.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<MemberTag> tags;
    for (const QJsonValue &value : document.array()) {
        // One entry that is not an object makes the whole copy unreadable, rather than giving a
        // list with a tag silently left out.
        if (!value.isObject())
            return {};
        tags.append(MemberTag::fromJson(value.toObject()));
    }
    return tags;
}

void MemberTagUtils::_saveCache(const QList<MemberTag> &tags)
{
    QJsonArray array;
    for (const MemberTag &tag : tags)
        array.append(tag.toJson());
    if (StorageService *storage = locate<StorageService>())
        storage->setString(MemberPrefs::memberTagsCache,
                           QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    revision().raise();
}

QCoro::Task<QList<MemberTag>> MemberTagUtils::fetchTags()
{
    // Taken before the await, because a write can finish while the request runs. With 3 here and
    // an add done meanwhile, the count is 4 when the reply comes, so the copy, which has the new
    // tag, is returned instead.
    const int writesAtStart = memberTagLocalWrites;
    QString path = memberTagListPath;
    const DirectClient::Reply reply = co_await DirectClient::post(std::move(path));
    if (!reply.ok())
        co_return cached();
    const QJsonValue data = reply.data();
    // Null or missing data passes and reads as an empty list, which then empties the copy; data of
    // another type counts as a failure.
    if (!data.isNull() && !data.isUndefined() && !data.isArray())
        co_return cached();
    if (writesAtStart != memberTagLocalWrites)
        co_return cached();
    QList<MemberTag> tags;
    for (const QJsonValue &value : data.toArray()) {
        if (!value.isObject())
            co_return cached();
        tags.append(MemberTag::fromJson(value.toObject()));
    }
    _saveCache(tags);
    co_return tags;
}

QCoro::Task<QJsonObject> MemberTagUtils::_post(QString path, QJsonObject body)
{
    const DirectClient::Reply reply = co_await DirectClient::post(std::move(path), std::move(body));
    switch (reply.outcome) {
    case DirectClient::Reply::Outcome::success:
        co_return reply.envelope;
    case DirectClient::Reply::Outcome::refused:
        throw MemberTagException(reply.message().value_or(L()->errorOperationFailed()));
    case DirectClient::Reply::Outcome::status:
        if (reply.httpStatus >= 200 && reply.httpStatus < 300)
            throw MemberTagException(L()->commonNetworkError());
        break;
    case DirectClient::Reply::Outcome::failed:
        break;
    }
    throw MemberTagException(L()->errorNetworkFailed());
}

QCoro::Task<MemberTag> MemberTagUtils::addTag(QString label, QString colorKey)
{
    QString path = QStringLiteral("member/tag/add");
    QJsonObject body{{QStringLiteral("label"), label}, {QStringLiteral("colorKey"), colorKey}};
    const QJsonObject reply = co_await _post(std::move(path), std::move(body));
    const QJsonValue data = reply.value(u"data");
    // A reply that names no tag cannot be shown or chosen: the add counts as failed.
    if (!data.isObject())
        throw MemberTagException(L()->errorOperationFailed());
    const MemberTag tag = MemberTag::fromJson(data.toObject());
    // Read after the await, so changes saved while the request ran are kept.
    QList<MemberTag> tags = cached();
    // A list answered while this reply was on its way may name the tag already.
    if (!contains(tags, tag.id))
        tags.append(tag);
    // Counted before the save: _saveCache() raises the revision, and a fetch started by a directly
    // connected slot would otherwise note the old count and have its reply dropped.
    noteWrite();
    _saveCache(tags);
    co_return tag;
}

QCoro::Task<void> MemberTagUtils::updateTag(MemberTag tag)
{
    QString path = QStringLiteral("member/tag/update");
    QJsonObject body = tag.toJson();
    co_await _post(std::move(path), std::move(body));
    // Counted even when the copy lacks the tag, since a fetch under way may carry its old values.
    // In that case nothing is saved and the revision stays.
    noteWrite();
    QList<MemberTag> tags = cached();
    for (MemberTag &entry : tags) {
        if (entry.id == tag.id) {
            entry = tag;
            _saveCache(tags);
            co_return;
        }
    }
}

// The id is taken by value because the coroutine needs it again after the await, when a caller's
// string could be gone.
QCoro::Task<void> MemberTagUtils::deleteTag(QString id)
{
    QString path = QStringLiteral("member/tag/delete");
    QJsonObject body{{QStringLiteral("id"), id}};
    co_await _post(std::move(path), std::move(body));
    QList<MemberTag> tags = cached();
    tags.removeIf([&id](const MemberTag &tag) { return tag.id == id; });
    noteWrite();
    _saveCache(tags);
}

bool MemberTagUtils::contains(const QList<MemberTag> &tags, const QString &id)
{
    return std::any_of(tags.cbegin(), tags.cend(), [&id](const MemberTag &tag) { return tag.id == id; });
}

QList<MemberTag> MemberTagUtils::resolve(const QStringList &ids,
                                         const std::optional<QList<MemberTag>> &tags)
{
    if (ids.isEmpty())
        return {};
    QList<MemberTag> found;
    // An empty list passed in stays empty; only a missing one falls back to the copy. Ids b, a, a
    // against a library of a, b, c give a, b.
    const QList<MemberTag> library = tags ? *tags : cached();
    for (const MemberTag &tag : library)
        if (ids.contains(tag.id))
            found.append(tag);
    return found;
}
#include "moc_member_tag_utils.cpp"
