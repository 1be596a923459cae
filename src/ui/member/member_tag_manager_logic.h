#pragma once

#include "core/bean/member/member_tag.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <optional>

// What the tag manager hands back when something changed: its tags and the ids of the tags
// added on this visit that are still there, in the order of adding.
struct MemberTagManagerResult {
    QList<MemberTag> tags;
    QStringList addedTagIds;
};
Q_DECLARE_METATYPE(MemberTagManagerResult)

// The label and colour key the editor sheet closes with.
struct MemberTagEditResult {
    QString label; // trimmed
    QString colorKey;
};

// The tag manager's state: the library with the students per tag, and the writes.
class MemberTagManagerLogic : public QObject {
    Q_OBJECT
public:
    explicit MemberTagManagerLogic(QObject *parent = nullptr);

    // Shows the copy, then the server's library and the counts, neither awaited.
    void start();
    QCoro::Task<void> refreshFromServer();
    QCoro::Task<void> loadTagCounts();

    const QList<MemberTag> &tags() const { return m_tags; }
    int countOf(const QString &tagId) const { return m_counts.value(tagId); }
    bool hasChanged() const { return m_changed; }
    // Nothing while nothing changed.
    std::optional<MemberTagManagerResult> result() const;

    // Adds a tag (no tag given) or saves one, with the edited label and colour; a failure
    // shows its message and changes nothing.
    QCoro::Task<void> saveTag(std::optional<MemberTag> tag, MemberTagEditResult edit);
    QCoro::Task<void> deleteTag(MemberTag tag);

Q_SIGNALS:
    void changed();

private:
    QList<MemberTag> m_tags;
    QHash<QString, int> m_counts;
    QStringList m_addedIds;
    bool m_changed = false;
};
