#pragma once

#include "core/bean/member/member.h"
#include "core/bean/member/member_tag.h"
#include "core/eventbus/event_subscriptions.h"
#include "ui/widgets/load_state_layout.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

// The student list's state: the students from the server, the tags, the search, filters and
// order, and who is ticked. Used by MemberListPage in four modes: 0 pick one, 1 pick several
// (the given students stay ticked), 2 manage, 3 the students of one tag.
class MemberListLogic : public QObject {
    Q_OBJECT
public:
    enum class Mode { pickOne = 0, pickSeveral = 1, manage = 2, tagMembers = 3 };
    enum class Filter { all, low, ok };
    enum class Sort { pinyin, hourAsc, hourDesc };

    struct Counts {
        int all = 0;
        int low = 0;
        int ok = 0;
    };

    MemberListLogic(Mode mode, QList<Member> selectedMembers, std::optional<QString> tagId,
                    QObject *parent = nullptr);

    // Registers the listeners; the first load follows on the next turn of the event loop.
    void start();
    QCoro::Task<void> loadData();
    // Empties the lists and loads again.
    void refreshData();
    // Whether a settled (or to be read back) write changes students.
    static bool touchesStudents(const QVariant &payload);

    Mode mode() const { return m_mode; }
    LoadState loadState() const { return m_loadState; }
    // Whether the list, and so its counts, loaded: a failed or running load has none.
    bool countsKnown() const { return m_loadState == LoadState::State_Success || m_loadState == LoadState::State_Empty; }
    bool isSignedIn() const { return m_signedIn; }
    const QList<SharedMember> &allMembers() const { return m_all; }
    // What the list shows: the search result, filtered by hours and tag, in the chosen order.
    QList<SharedMember> visibleMembers() const;
    Counts counts() const;
    const QList<MemberTag> &tags() const { return m_tags; }
    std::optional<QString> tagFilter() const { return m_tagFilter; }
    Filter filter() const { return m_filter; }
    Sort sort() const { return m_sort; }
    QString searchText() const { return m_searchText; }
    bool headerVisible() const { return m_headerVisible; }

    bool isSelected(const Member &member) const;
    bool isLocked(const Member &member) const;
    const QList<Member> &selectedMembers() const { return m_selected; }

    void setSearchText(const QString &text);
    // A status chip: sets the filter and clears the tag chip.
    void chooseFilter(Filter filter);
    // A tag chip: the active one clears, another one takes its place.
    void chooseTag(const QString &tagId);
    void setSort(Sort sort);
    // Ticks or unticks a student that is not locked.
    void setTicked(const SharedMember &member, bool ticked);
    // Shows or hides the header as the list scrolls; true when that changed.
    bool onScrolled(int offset, int delta);

    // Puts a returned record in place of the listed one with its id.
    void replaceMember(const Member &member);

    // The hours left, rounded to hundredths as the card shows them.
    static double remainingOf(const Member &member);
    static bool isLow(const Member &member) { return remainingOf(member) < 1; }
    // '@' first, '#' last, the other letters by their code units.
    static bool indexLess(const QString &left, const QString &right);

Q_SIGNALS:
    // The whole view; the header alone; the tag library and chips.
    void changed();
    void headerVisibleChanged(bool visible);

private:
    void handleList();
    // The rows the search box matches, from every student loaded.
    void applySearch();
    void loadTags();
    void onTagLibraryChanged();
    void onHoursUpdated(const QVariant &payload);
    void onAddStudent(const Member &member);
    void onDeleteStudent(const Member &member);
    qsizetype indexOf(const QString &id) const;

    Mode m_mode;
    LoadState m_loadState = LoadState::State_Loading;
    bool m_signedIn = true;
    bool m_readBackQueued = false;
    QList<SharedMember> m_all;
    QList<SharedMember> m_searchResult;
    QList<Member> m_locked;
    QList<Member> m_selected;
    QString m_searchText;
    Filter m_filter = Filter::all;
    Sort m_sort = Sort::pinyin;
    QList<MemberTag> m_tags;
    std::optional<QString> m_tagFilter;
    bool m_headerVisible = true;
    // Only the latest load fills the lists, so overlapping loads never list a student twice.
    int m_loadGeneration = 0;
    EventSubscriptions m_events;
};
