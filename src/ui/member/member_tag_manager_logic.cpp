/*
 * Keeps a tag list and the number of students per tag, filled in steps: the cached list at once,
 * then the server's list and the counts, whose replies may come in either order. A write waits for
 * its request before it touches the local list, and each change of state is followed by changed(),
 * so a listener can redraw from the getters. The coroutines hold a QPointer to this object and
 * test it after their co_await, because the object may be destroyed while a request runs.
 */
#include "ui/member/member_tag_manager_logic.h"

#include "core/bean/member/member.h"
#include "core/bean/member/member_tag_exception.h"
#include "core/http/direct_client.h"
#include "core/json/json_convert_error.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/member_tag_utils.h"

#include <QJsonArray>
#include <QPointer>

MemberTagManagerLogic::MemberTagManagerLogic(QObject *parent)
    : QObject(parent)
{
}

void MemberTagManagerLogic::start()
{
    m_tags = MemberTagUtils::cached();
    Q_EMIT changed();
    refreshFromServer();
    loadTagCounts();
}

QCoro::Task<void> MemberTagManagerLogic::refreshFromServer()
{
    const QPointer<MemberTagManagerLogic> self(this);
    // Has to be read before the await: read afterwards, it would equal the second reading and no
    // outdated list would be dropped.
    const int writes = MemberTagUtils::localWrites();
    const QList<MemberTag> tags = co_await MemberTagUtils::fetchTags();
    // A list asked for before a change made here lacks that change.
    if (!self || writes != MemberTagUtils::localWrites())
        co_return;
    m_tags = tags;
    Q_EMIT changed();
}

QCoro::Task<void> MemberTagManagerLogic::loadTagCounts()
{
    const QPointer<MemberTagManagerLogic> self(this);
    QString path = QStringLiteral("member/getMembersV2");
    const DirectClient::Reply reply = co_await DirectClient::post(std::move(path));
    if (!self || !reply.ok() || !reply.data().isArray())
        co_return;
    // Counted into a fresh table that replaces the old one whole, so a repeated load does not add
    // to earlier numbers. Students with tags {a, b} and {a} give a = 2 and b = 1; a tag without an
    // entry reads as 0 in countOf().
    QHash<QString, int> counts;
    for (const QJsonValue &value : reply.data().toArray()) {
        try {
            for (const QString &id : Member::fromMap(value.toObject()).tagIds)
                counts[id] += 1;
        } catch (const JsonConvertError &) {
            // One unreadable student is left out of the counts.
        }
    }
    m_counts = counts;
    Q_EMIT changed();
}

std::optional<MemberTagManagerResult> MemberTagManagerLogic::result() const
{
    if (!m_changed)
        return std::nullopt;
    MemberTagManagerResult result;
    result.tags = m_tags;
    // deleteTag() leaves m_addedIds alone, so ids deleted again are filtered here: adding x and y
    // and then deleting x returns y only.
    for (const QString &id : m_addedIds)
        if (MemberTagUtils::contains(m_tags, id))
            result.addedTagIds << id;
    return result;
}

QCoro::Task<void> MemberTagManagerLogic::saveTag(std::optional<MemberTag> tag, MemberTagEditResult edit)
{
    const QPointer<MemberTagManagerLogic> self(this);
    LoadingScope loading(L()->commonSaving());
    try {
        if (!tag) {
            QString label = edit.label;
            QString colorKey = edit.colorKey;
            const MemberTag added = co_await MemberTagUtils::addTag(std::move(label), std::move(colorKey));
            loading.end();
            if (!self)
                co_return;
            // The list asked for at opening may have been answered with it already.
            if (!MemberTagUtils::contains(m_tags, added.id))
                m_tags.append(added);
            m_addedIds.append(added.id);
        } else {
            MemberTag updated = *tag;
            updated.label = edit.label;
            updated.colorKey = edit.colorKey;
            // The copy is moved into the request, while updated is still needed for the list after
            // the await.
            MemberTag sent = updated;
            co_await MemberTagUtils::updateTag(std::move(sent));
            loading.end();
            if (!self)
                co_return;
            for (MemberTag &entry : m_tags)
                if (entry.id == updated.id) {
                    entry = updated;
                    break;
                }
        }
        m_changed = true;
        Q_EMIT changed();
    } catch (const MemberTagException &failure) {
        LoadingOverlay::notifyError(failure.message());
    }
}

QCoro::Task<void> MemberTagManagerLogic::deleteTag(MemberTag tag)
{
    const QPointer<MemberTagManagerLogic> self(this);
    LoadingScope loading(L()->commonDeleting());
    try {
        QString id = tag.id;
        co_await MemberTagUtils::deleteTag(std::move(id));
        loading.end();
        if (!self)
            co_return;
        // The tag was taken by value and so lives in the coroutine's frame across the await; only
        // a copy of its id was moved into the request.
        m_tags.removeIf([&tag](const MemberTag &entry) { return entry.id == tag.id; });
        m_counts.remove(tag.id);
        m_changed = true;
        Q_EMIT changed();
    } catch (const MemberTagException &failure) {
        LoadingOverlay::notifyError(failure.message());
    }
}
#include "moc_member_tag_manager_logic.cpp"
