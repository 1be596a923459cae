#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>

// What a write changes, as names of records ("lesson:12", "member:s1"), read from its path and
// the ids its body names. A write whose body names none makes a new record or changes a
// setting: nothing another write could have been made stale by. Two writes that share a name
// change the same record.
namespace WriteRecords {
QStringList of(const QString &path, const QJsonObject &body);
// of() for a body as sent: JSON text, or nothing readable.
QStringList ofBytes(const QString &path, const QByteArray &body);
bool overlap(const QStringList &one, const QStringList &other);
// Whether a "writeSettled" (or "writeReadBack") payload names the record ("member:7").
bool settledTouches(const QVariant &payload, const QString &record);
// Whether it names a record of the kind ("lesson") or its path starts with one of the prefixes.
bool settledChanges(const QVariant &payload, QStringView kind, std::initializer_list<QStringView> pathPrefixes);
} // namespace WriteRecords
