/*
 * Holds the student list's data and choices and signals changed() whenever the view has to be read
 * again. A load fills m_all, handleList() sorts it and marks the letter headings, and
 * applySearch() derives m_searchResult; visibleMembers() then filters and orders that result on
 * demand. Both lists hold the same shared records, so an edit to one record shows in both, while
 * adding a record to m_all calls for sorting and searching again. Event bus listeners registered
 * by start() keep the data current, and a generation counter discards replies that a newer load or
 * a logout has overtaken.
 */
#include "ui/member/member_list_logic.h"

#include "core/http/write_records.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/storage_service.h"
#include "core/bean/member/member_hour_update.h"
#include "core/bean/member/student_event.h"
#include "core/eventbus/event_names.h"
#include "core/http/direct_client.h"
#include "core/json/json_convert_error.h"
#include "core/service/user_state_service.h"
#include "core/util/hour_number.h"
#include "core/util/member_tag_utils.h"

#include <QHash>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcMemberList, "kestrova.member.list")

const QString memberListPath = QStringLiteral("member/getMembersV2");

// Ranks give the groups their order because plain code units would not: '#' (0x23) comes before
// '@' (0x40), yet it has to end up after the letters. So "@", "B", "#" rank 0, 1, 2.
int memberListIndexRank(const QString &letter)
{
    if (letter == u"@")
        return 0;
    if (letter == u"#")
        return 2;
    return 1;
}
} // namespace

// The given students are both ticked and locked at the start. m_locked is declared before
// m_selected, so it copies the list before the second initialiser moves it away; swapping the
// declarations would leave m_locked without them.
MemberListLogic::MemberListLogic(Mode mode, QList<Member> selectedMembers,
                                 std::optional<QString> tagId, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_locked(selectedMembers)
    , m_selected(std::move(selectedMembers))
    , m_tagFilter(std::move(tagId))
{
}

bool MemberListLogic::touchesStudents(const QVariant &payload)
{
    return WriteRecords::settledChanges(payload, u"member",
                                        {u"member/", u"paymentRecord/", u"memberSubscription/", u"recruit/lead/convert"});
}

void MemberListLogic::start()
{
    // With no user service registered, a stored token decides whether someone is signed in; with
    // neither service the list starts signed out.
    const UserStateService *users = locate<UserStateService>();
    const StorageService *storage = locate<StorageService>();
    m_signedIn = users ? users->isLogin() : storage && !storage->getString(FramePrefs::userToken).isEmpty();
    m_events.on(Events::onLogin, [this](const QVariant &) {
        m_signedIn = true;
        Q_EMIT changed();
        refreshData();
    });
    m_events.on(Events::onLogout, [this](const QVariant &) {
        m_signedIn = false;
        m_all.clear();
        m_searchResult.clear();
        m_loadState = LoadState::State_Loading;
        // Raising the generation makes a reply still on its way stale, so it cannot refill the
        // list after the logout.
        ++m_loadGeneration;
        Q_EMIT changed();
    });
    m_events.on(Events::addStudent, [this](const QVariant &payload) {
        if (payload.canConvert<StudentEvent>())
            onAddStudent(payload.value<StudentEvent>().member);
    });
    m_events.on(Events::deleteStudent, [this](const QVariant &payload) {
        if (payload.canConvert<StudentEvent>())
            onDeleteStudent(payload.value<StudentEvent>().member);
    });
    m_events.on(Events::lessonMemberHoursUpdated, [this](const QVariant &payload) { onHoursUpdated(payload); });
    // A student's write whose answer was lost, settled or to be read back: the list and its
    // count show what the service holds.
    const auto readBack = [this](const QVariant &payload) {
        // A write settled while signed out is ignored, and so is one that arrives while a reload
        // is already queued.
        if (!m_signedIn || !touchesStudents(payload) || m_readBackQueued)
            return;
        // Once for however many writes were settled in this turn.
        m_readBackQueued = true;
        // The flag is cleared before the reload, so a write settled during that reload queues
        // another one. The timer has this object as its context and does not fire once it is
        // destroyed.
        QTimer::singleShot(0, this, [this] {
            m_readBackQueued = false;
            refreshData();
        });
    };
    m_events.on(Events::writeSettled, readBack);
    m_events.on(Events::writeReadBack, readBack);
    connect(&MemberTagUtils::revision(), &MemberTagRevision::changed, this,
            &MemberListLogic::onTagLibraryChanged);
    QTimer::singleShot(0, this, [this] { loadData(); });
}

QCoro::Task<void> MemberListLogic::loadData()
{
    const QPointer<MemberListLogic> self(this);
    const int generation = ++m_loadGeneration;
    // Signed out, nothing is requested. The state still leaves loading, and raising the generation
    // above has already cut off any older load.
    if (!m_signedIn) {
        m_loadState = LoadState::State_Success;
        Q_EMIT changed();
        co_return;
    }
    loadTags();
    QString path = memberListPath;
    const DirectClient::Reply reply = co_await DirectClient::post(std::move(path));
    // self is tested first, because reading m_loadGeneration on a destroyed object would be
    // invalid. If refreshData() runs twice, the first reply finds 1 against 2 and is dropped.
    if (!self || generation != m_loadGeneration)
        co_return;
    const QJsonValue data = reply.data();
    if (!reply.ok() || !data.isArray()) {
        m_loadState = LoadState::State_Error;
    } else if (data.toArray().isEmpty()) {
        m_loadState = LoadState::State_Empty;
    } else {
        // Cleared only now, so students added by events during the wait are replaced by the
        // server's list instead of doubled.
        m_all.clear();
        int unreadable = 0;
        for (const QJsonValue &value : data.toArray()) {
            try {
                m_all.append(std::make_shared<Member>(Member::fromMap(value.toObject())));
            } catch (const JsonConvertError &) {
                ++unreadable;
            }
        }
        // One bad record never hides the others.
        if (unreadable)
            qCWarning(lcMemberList) << "students left out, unreadable:" << unreadable;
        handleList();
        // A reload keeps what the search box says: the rows under it always match it.
        applySearch();
        // The reply had entries, so an empty m_all here means none could be read. That is shown as
        // an error, not as a list without students.
        m_loadState = m_all.isEmpty() ? LoadState::State_Error : LoadState::State_Success;
    }
    Q_EMIT changed();
}

void MemberListLogic::refreshData()
{
    m_all.clear();
    m_searchResult.clear();
    m_loadState = LoadState::State_Loading;
    Q_EMIT changed();
    loadData();
}

bool MemberListLogic::indexLess(const QString &left, const QString &right)
{
    const int leftRank = memberListIndexRank(left);
    const int rightRank = memberListIndexRank(right);
    if (leftRank != rightRank)
        return leftRank < rightRank;
    return left < right;
}

void MemberListLogic::handleList()
{
    if (m_all.isEmpty())
        return;
    // The sort is stable, so students under one letter keep the order in which they came. Equal
    // letters must be adjacent for the heading pass below.
    std::stable_sort(m_all.begin(), m_all.end(), [](const SharedMember &a, const SharedMember &b) {
        return indexLess(a->tagIndex, b->tagIndex);
    });
    QString previous;
    for (qsizetype i = 0; i < m_all.size(); ++i) {
        const SharedMember &member = m_all[i];
        // The first record of each run of equal letters carries the heading: A, A, B gives true,
        // false, true. The flag is written for every record, which also clears old headings after
        // an insertion.
        member->showIndexHeader = i == 0 || member->tagIndex != previous;
        previous = member->tagIndex;
    }
}

void MemberListLogic::loadTags()
{
    // The cached tags fill the chips at once, and the fetched ones replace them later.
    if (m_tags.isEmpty()) {
        m_tags = MemberTagUtils::cached();
        Q_EMIT changed();
    }
    const QPointer<MemberListLogic> self(this);
    // The pointer is passed as a parameter because a coroutine copies its parameters into its
    // frame. A capture would live in the temporary lambda, which is gone before the fetch resumes.
    [](QPointer<MemberListLogic> self) -> QCoro::Task<void> {
        const QList<MemberTag> tags = co_await MemberTagUtils::fetchTags();
        if (!self)
            co_return;
        self->m_tags = tags;
        Q_EMIT self->changed();
    }(self);
}

void MemberListLogic::onTagLibraryChanged()
{
    m_tags = MemberTagUtils::cached();
    // A filter on a tag that no longer exists would keep hiding students with no chip left to
    // clear it.
    if (m_tagFilter && std::none_of(m_tags.cbegin(), m_tags.cend(),
                                    [this](const MemberTag &tag) { return tag.id == *m_tagFilter; }))
        m_tagFilter.reset();
    Q_EMIT changed();
}

void MemberListLogic::onHoursUpdated(const QVariant &payload)
{
    QHash<QString, MemberHourUpdate> updates;
    // Keyed by id, so when one student occurs twice in the payload the later entry wins.
    for (const MemberHourUpdate &update : payload.value<QList<MemberHourUpdate>>())
        updates.insert(update.memberId, update);
    bool any = false;
    for (const SharedMember &member : std::as_const(m_all)) {
        // A record without an id looks up the empty string, but the test below skips it even if an
        // update has an empty id.
        const auto found = updates.constFind(member->id.value_or(QString()));
        if (!member->id || found == updates.constEnd())
            continue;
        member->total = found->total;
        member->process = found->process;
        any = true;
    }
    if (any)
        Q_EMIT changed();
}

void MemberListLogic::onAddStudent(const Member &member)
{
    // A student already listed by id is not added again. One without an id never matches in
    // indexOf() and is appended.
    if (indexOf(member.id.value_or(QString())) >= 0)
        return;
    m_all.append(std::make_shared<Member>(member));
    m_loadState = LoadState::State_Success;
    handleList();
    applySearch();
    Q_EMIT changed();
}

void MemberListLogic::onDeleteStudent(const Member &member)
{
    // Matching goes by Member's own equality, and both lists are pruned because each holds its own
    // pointer to the record.
    const auto sameId = [&member](const SharedMember &entry) { return *entry == member; };
    m_all.removeIf(sameId);
    m_searchResult.removeIf(sameId);
    m_loadState = m_all.isEmpty() ? LoadState::State_Empty : LoadState::State_Success;
    Q_EMIT changed();
}

qsizetype MemberListLogic::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_all.size(); ++i)
        if (m_all[i]->id.value_or(QString()) == id && m_all[i]->id)
            return i;
    return -1;
}

double MemberListLogic::remainingOf(const Member &member)
{
    return HourNumber::remaining(member.total, member.process);
}

QList<SharedMember> MemberListLogic::visibleMembers() const
{
    QList<SharedMember> shown;
    // The hours filter and the tag filter combine: a student has to pass both, on top of the
    // search.
    for (const SharedMember &member : m_searchResult) {
        if (m_filter == Filter::low && !isLow(*member))
            continue;
        if (m_filter == Filter::ok && isLow(*member))
            continue;
        if (m_tagFilter && !member->tagIds.contains(*m_tagFilter))
            continue;
        shown.append(member);
    }
    // m_searchResult is already in letter order, so sorting by name needs no work. The stable sort
    // keeps that order among students with equal hours left.
    if (m_sort != Sort::pinyin) {
        const bool ascending = m_sort == Sort::hourAsc;
        std::stable_sort(shown.begin(), shown.end(), [ascending](const SharedMember &a, const SharedMember &b) {
            return ascending ? remainingOf(*a) < remainingOf(*b) : remainingOf(*a) > remainingOf(*b);
        });
    }
    return shown;
}

MemberListLogic::Counts MemberListLogic::counts() const
{
    // Counted over all loaded students, whatever the search or chips hide. Every student is either
    // low or ok, so of 10 students with 3 below one hour left, ok is 7.
    Counts counts;
    counts.all = int(m_all.size());
    counts.low = int(std::count_if(m_all.cbegin(), m_all.cend(),
                                   [](const SharedMember &member) { return isLow(*member); }));
    counts.ok = counts.all - counts.low;
    return counts;
}

bool MemberListLogic::isSelected(const Member &member) const
{
    return m_selected.contains(member);
}

bool MemberListLogic::isLocked(const Member &member) const
{
    return m_locked.contains(member);
}

void MemberListLogic::setSearchText(const QString &text)
{
    m_searchText = text;
    applySearch();
    Q_EMIT changed();
}

void MemberListLogic::applySearch()
{
    if (m_searchText.isEmpty()) {
        m_searchResult = m_all;
        return;
    }
    m_searchResult.clear();
    for (const SharedMember &member : std::as_const(m_all))
        if (member->name.contains(m_searchText, Qt::CaseSensitive))
            m_searchResult.append(member);
}

void MemberListLogic::chooseFilter(Filter filter)
{
    // Clearing the tag makes the chip's count match its rows when no search is set. chooseTag()
    // leaves the status filter standing, so a tag narrows it.
    m_filter = filter;
    m_tagFilter.reset();
    Q_EMIT changed();
}

void MemberListLogic::chooseTag(const QString &tagId)
{
    if (m_tagFilter == tagId)
        m_tagFilter.reset();
    else
        m_tagFilter = tagId;
    Q_EMIT changed();
}

void MemberListLogic::setSort(Sort sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    Q_EMIT changed();
}

void MemberListLogic::setTicked(const SharedMember &member, bool ticked)
{
    // Locked students can be neither ticked nor unticked, so the ones given at the start stay in
    // the result.
    if (!member || isLocked(*member))
        return;
    if (ticked && !isSelected(*member))
        m_selected.append(*member);
    else if (!ticked)
        m_selected.removeAll(*member);
    Q_EMIT changed();
}

bool MemberListLogic::onScrolled(int offset, int delta)
{
    // At the top the header shows whatever the direction. Elsewhere, movements of two or less
    // either way are ignored, so jitter does not toggle it: at offset 300 a delta of 5 hides it,
    // -1 changes nothing and -5 brings it back.
    bool visible = m_headerVisible;
    if (offset <= 0)
        visible = true;
    else if (delta > 2)
        visible = false;
    else if (delta < -2)
        visible = true;
    if (visible == m_headerVisible)
        return false;
    m_headerVisible = visible;
    Q_EMIT headerVisibleChanged(visible);
    return true;
}

void MemberListLogic::replaceMember(const Member &member)
{
    const qsizetype at = member.id ? indexOf(*member.id) : -1;
    if (at < 0)
        return;
    // The record itself changes, so the search result, which holds it too, shows the same.
    const bool header = m_all[at]->showIndexHeader;
    *m_all[at] = member;
    // The heading flag belongs to the row's place in the list, not to the student, and the list is
    // not sorted again here. Without restoring it, a letter could lose its heading or show it
    // twice.
    m_all[at]->showIndexHeader = header;
    Q_EMIT changed();
}
#include "moc_member_list_logic.cpp"
