#pragma once

#include "core/bean/member/member_tag.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

// Counts the changes of the student-tag library in this process; open screens follow it.
class MemberTagRevision : public QObject {
    Q_OBJECT
public:
    int value() const { return m_value; }

Q_SIGNALS:
    void changed(int value);

private:
    friend class MemberTagUtils;
    MemberTagRevision() = default;
    void raise();

    int m_value = 0;
};

// The one way to the tutor's student tags: the server's library, its copy on this machine
// and the three writes. Every write of the copy raises the revision once.
class MemberTagUtils {
public:
    // Made on first use; from then on a sign-out empties the copy, so the next account never
    // sees this one's tags.
    static MemberTagRevision &revision();

    // The server's library, stored as the copy; on any failure the copy. A reply to a fetch
    // that started before a later write of ours is not stored (it may lack that write).
    static QCoro::Task<QList<MemberTag>> fetchTags();
    // The copy, decoded afresh; empty when there is none or it cannot be read.
    static QList<MemberTag> cached();
    static void _saveCache(const QList<MemberTag> &tags);
    // How many tag writes (add, update, delete) succeeded in this process: a fetch or count
    // started before the latest one is out of date.
    static int localWrites();

    // The writes fail with MemberTagException carrying the message to show; a failure leaves
    // the copy and the revision as they were.
    static QCoro::Task<MemberTag> addTag(QString label, QString colorKey);
    static QCoro::Task<void> updateTag(MemberTag tag);
    static QCoro::Task<void> deleteTag(QString id);
    // The reply of a write, decoded; see the failures above.
    static QCoro::Task<QJsonObject> _post(QString path, QJsonObject body);

    // Whether the list holds a tag of this id.
    static bool contains(const QList<MemberTag> &tags, const QString &id);
    // The tags of the list (the copy without one) whose id is among the ids, in the list's order.
    static QList<MemberTag> resolve(const QStringList &ids,
                                    const std::optional<QList<MemberTag>> &tags = std::nullopt);

private:
    static void noteWrite();
};
