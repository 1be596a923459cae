/*
 * Turns a write's path and JSON body into names of the form "kind:id" and tests such names against
 * each other. The path's first segment supplies the kind for a plain "id" field, while other
 * top-level fields supply it through their own names. of() puts the two together and ofBytes()
 * parses the body for it; the settled functions read finished names back from a payload map's
 * "records" list. Only the compiled pattern outlives a call.
 */
#include "core/http/write_records.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {
// "lessonV3/update" and "lesson/updateLessonV2" change the same lessons.
QString writeRecordsDomain(const QString &path)
{
    // Digits count only at the end and after a capital V: "lessonV3" becomes "lesson".
    static const QRegularExpression version(QStringLiteral("V\\d+$"));
    // Empty segments are skipped, so "/lessonV3/update" still starts at "lessonV3". The cut at '?'
    // matters for a one-segment path with a query.
    QString first = path.section(u'/', 0, 0, QString::SectionSkipEmpty).section(u'?', 0, 0);
    return first.remove(version);
}

QString writeRecordsKind(const QString &field, const QString &domain)
{
    if (field == u"id")
        return domain;
    if (field == u"recurrentLessonId" || field == u"updateLessonLessonId")
        return QStringLiteral("lesson");
    // Drops "Id", so "memberId" gives "member"; of() lets no shorter name reach this.
    QString kind = field.left(field.size() - 2);
    return kind;
}

QString writeRecordsValue(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // A number with a fraction falls back to the cut double, so 12.5 names record 12.
    if (value.isDouble())
        return QString::number(value.toInteger(qint64(value.toDouble())));
    return {};
}
} // namespace

QStringList WriteRecords::of(const QString &path, const QJsonObject &body)
{
    const QString domain = writeRecordsDomain(path);
    QStringList records;
    for (auto it = body.begin(); it != body.end(); ++it) {
        const QString field = it.key();
        // A lesson's schedule holds it; it is not what the write changes.
        if (field == u"scheduleId" || (field != u"id" && !(field.size() > 2 && field.endsWith(u"Id"))))
            continue;
        const QString value = writeRecordsValue(it.value());
        if (!value.isEmpty())
            records.append(writeRecordsKind(field, domain) + u':' + value);
    }
    // On a lesson path, "id" 12 and "lessonId" 12 both give "lesson:12".
    records.removeDuplicates();
    return records;
}

QStringList WriteRecords::ofBytes(const QString &path, const QByteArray &body)
{
    return of(path, QJsonDocument::fromJson(body).object());
}

bool WriteRecords::overlap(const QStringList &one, const QStringList &other)
{
    for (const QString &record : one)
        if (other.contains(record))
            return true;
    return false;
}

bool WriteRecords::settledTouches(const QVariant &payload, const QString &record)
{
    return payload.toMap().value(QStringLiteral("records")).toStringList().contains(record);
}

bool WriteRecords::settledChanges(const QVariant &payload, QStringView kind, std::initializer_list<QStringView> pathPrefixes)
{
    const QVariantMap write = payload.toMap();
    // The colon must follow the kind directly, or "lesson" would also match "lessonRecord:5". The
    // size test comes first because at() needs an index inside the text.
    for (const QString &record : write.value(QStringLiteral("records")).toStringList())
        if (record.startsWith(kind) && record.size() > kind.size() && record.at(kind.size()) == u':')
            return true;
    const QString path = write.value(QStringLiteral("path")).toString();
    for (const QStringView prefix : pathPrefixes)
        if (path.startsWith(prefix))
            return true;
    return false;
}
