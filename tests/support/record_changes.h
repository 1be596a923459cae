#pragma once

#include <QHash>
#include <QJsonValue>
#include <QSet>
#include <QString>

// What a request changed, record by record, for a store that keeps each record of a fake's
// state() apart. A handler that names every record it changes, in its own fake and through the
// others it calls, says so first (track); a request whose handler does not is taken to have
// changed anything its path can reach.
class RecordChanges {
public:
    // A record as its fake holds it now; for an entry of a list, the ids of the entries beside
    // it (empty at either end).
    struct Record {
        QJsonValue value;
        QString previous;
        QString next;
    };

    void begin()
    {
        m_tracked = false;
        m_touched.clear();
        m_parts.clear();
    }
    void track() { m_tracked = true; }
    bool tracked() const { return m_tracked; }
    // A record under key in its fake's state() was changed, added or taken out: by its id, an
    // entry of a map of lists by "group/id".
    void touch(const QString &key, const QString &id) { m_touched[key].insert(id); }
    const QHash<QString, QSet<QString>> &touched() const { return m_touched; }
    // What a part of the state keeps beside its records (its counters, settings and small
    // lists) was changed: by the part's name in the store ("lessons", "studentLessons"...).
    void touchPart(const QString &part) { m_parts.insert(part); }
    const QSet<QString> &parts() const { return m_parts; }

private:
    bool m_tracked = false;
    QHash<QString, QSet<QString>> m_touched;
    QSet<QString> m_parts;
};
