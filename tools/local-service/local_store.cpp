#include "local_store.h"

#include "fake_account_api.h"
#include "fake_ai_api.h"
#include "fake_config_api.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_member_api.h"
#include "fake_note_api.h"
#include "fake_practice_api.h"
#include "fake_student_lesson_api.h"
#include "fake_recruit_api.h"
#include "json_in_key_order.h"
#include "kept_answers.h"
#include "local_id_migration.h"
#include "record_changes.h"
#include "stored_forms.h"

#include "core/app/clock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QTextStream>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Bump when a stored section changes its meaning; an unknown format is set aside, not guessed at.
constexpr int storeFormat = 1;

const QStringList &objectSections()
{
    static const QStringList sections{QStringLiteral("devices"), QStringLiteral("account"),
                                      QStringLiteral("config"), QStringLiteral("practice"),
                                      QStringLiteral("lessons"), QStringLiteral("members"),
                                      QStringLiteral("notes")};
    return sections;
}

// Media ids are made by the service, but a file name is only ever built from a plain one.
bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(name).hasMatch();
}

// A kept answer dated this far ahead of the clock is taken for one from a clock set back since.
constexpr qint64 keptClockGraceMs = 60 * 1000;

// A name beside the file that nothing takes yet: two set aside within a second keep a name each.
QString asideName(const QString &path, const QDateTime &now)
{
    const QString base = path + QStringLiteral(".broken-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int taken = 2; QFile::exists(name); ++taken)
        name = base + u'-' + QString::number(taken);
    return name;
}

bool writeAtomically(const QString &path, const QByteArray &content, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

// How a part of the state is split into records: a list's entries by their id, a map's values by
// their key, or a map of lists' entries by "key/id". What is left of a part is a row of its own.
enum class SplitKind { list, map, mapOfLists };
struct Split {
    const char16_t *part;
    const char16_t *key;
    const char16_t *family;
    SplitKind kind;
};
constexpr Split splits[] = {
    {u"lessons", u"lessons", u"lessons", SplitKind::mapOfLists},
    {u"lessons", u"memberStates", u"lesson_states", SplitKind::map},
    {u"members", u"students", u"students", SplitKind::list},
    {u"members", u"payments", u"payments", SplitKind::list},
    {u"members", u"subscriptions", u"subscriptions", SplitKind::list},
    {u"notes", u"notes", u"notes", SplitKind::map},
    {u"recruit", u"leads", u"leads", SplitKind::list},
    {u"recruit", u"follows", u"lead_follows", SplitKind::list},
};
const QString partsFamily = QStringLiteral("parts");

const QStringList &partNames()
{
    static const QStringList names{u"devices"_s, u"account"_s, u"config"_s,  u"practice"_s,       u"lessons"_s,
                                   u"members"_s, u"notes"_s,   u"recruit"_s, u"studentLessons"_s, u"assistant"_s};
    return names;
}

int sectionOf(const QString &name)
{
    return name == u"lessons" ? LocalStore::lessonsSection : name == u"members" ? LocalStore::membersSection : LocalStore::smallSections;
}

struct Record {
    QString family;
    QString id;
    qint64 pos;
    QJsonValue value;
};

QString recordIdOf(const QJsonValue &value, qsizetype pos, QSet<QString> &seen)
{
    const QJsonValue id = value.toObject().value(u"id");
    QString text = id.isString() ? id.toString() : id.isDouble() ? QString::number(id.toInteger()) : QString();
    if (text.isEmpty() || seen.contains(text))
        text = u'#' + QString::number(pos);
    seen.insert(text);
    return text;
}

// The part as stored: the records split off it, and the rest as a row of its own.
void splitSection(const QString &name, QJsonObject part, QList<Record> &out)
{
    // The figures are counted afresh from the lessons and the students at each start.
    if (name == u"practice")
        for (const char16_t *derived : {u"students", u"attendances", u"payments", u"subscriptions"})
            part.remove(QStringView(derived));
    for (const Split &split : splits) {
        if (name != QStringView(split.part))
            continue;
        const QString key = QString::fromUtf16(split.key);
        const QString family = QString::fromUtf16(split.family);
        const QJsonValue inner = part.value(key);
        QSet<QString> seen;
        switch (split.kind) {
        case SplitKind::list: {
            const QJsonArray list = inner.toArray();
            for (qsizetype pos = 0; pos < list.size(); ++pos)
                out.append({family, recordIdOf(list.at(pos), pos, seen), pos, list.at(pos)});
            part.insert(key, QJsonArray());
            break;
        }
        case SplitKind::map: {
            const QJsonObject map = inner.toObject();
            for (auto it = map.begin(); it != map.end(); ++it)
                out.append({family, it.key(), 0, it.value()});
            part.insert(key, QJsonObject());
            break;
        }
        case SplitKind::mapOfLists: {
            const QJsonObject map = inner.toObject();
            QJsonObject keys;
            for (auto it = map.begin(); it != map.end(); ++it) {
                keys.insert(it.key(), QJsonArray());
                const QJsonArray list = it.value().toArray();
                for (qsizetype pos = 0; pos < list.size(); ++pos)
                    out.append({family, it.key() + u'/' + recordIdOf(list.at(pos), pos, seen), pos, list.at(pos)});
            }
            part.insert(key, keys);
            break;
        }
        }
    }
    out.append({partsFamily, name, 0, part});
}

QJsonArray listOf(QList<std::pair<qint64, QJsonValue>> items)
{
    std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QJsonArray list;
    for (const auto &item : items)
        list.append(item.second);
    return list;
}

// The part put together again from its row and its records.
template<typename Rows>
QJsonObject joinSection(const QString &name, QJsonObject part, const Rows &rows)
{
    for (const Split &split : splits) {
        if (name != QStringView(split.part))
            continue;
        const QString key = QString::fromUtf16(split.key);
        const auto family = rows.constFind(QString::fromUtf16(split.family));
        if (family == rows.cend())
            continue;
        switch (split.kind) {
        case SplitKind::list: {
            QList<std::pair<qint64, QJsonValue>> items;
            for (auto it = family->cbegin(); it != family->cend(); ++it)
                items.append({it->pos, it->value});
            part.insert(key, listOf(std::move(items)));
            break;
        }
        case SplitKind::map: {
            part.insert(key, jsonObjectInKeyOrder(*family, [](const auto &row) { return row.value; }));
            break;
        }
        case SplitKind::mapOfLists: {
            QHash<QString, QList<std::pair<qint64, QJsonValue>>> groups;
            for (const QString &group : part.value(key).toObject().keys())
                groups[group];
            for (auto it = family->cbegin(); it != family->cend(); ++it)
                groups[it.key().section(u'/', 0, 0)].append({it->pos, it->value});
            part.insert(key, jsonObjectInKeyOrder(groups, [](const auto &list) { return listOf(list); }));
            break;
        }
        }
    }
    return part;
}


// Positions within a list that keep the stored ones wherever the order allows, so that an entry
// added at the front or taken out rewrites no other row; new ones go in the gaps, spaced.
template<typename Rows>
void keepPositions(QList<Record> &records, const Rows &written)
{
    constexpr qint64 spacing = 1024;
    qsizetype begin = 0;
    while (begin < records.size()) {
        const QString &family = records.at(begin).family;
        const Split *split = nullptr;
        for (const Split &candidate : splits)
            if (family == QStringView(candidate.family))
                split = &candidate;
        const auto groupOf = [split](const Record &record) {
            return split && split->kind == SplitKind::mapOfLists ? QStringView(record.id).left(record.id.indexOf(u'/'))
                                                                  : QStringView();
        };
        qsizetype end = begin + 1;
        while (end < records.size() && records.at(end).family == family && groupOf(records.at(end)) == groupOf(records.at(begin)))
            ++end;
        if (!split || split->kind == SplitKind::map) {
            begin = end;
            continue;
        }
        const auto stored = written.constFind(family);
        std::vector<bool> kept(size_t(end - begin), false);
        bool any = false;
        qint64 last = 0;
        for (qsizetype index = begin; index < end && stored != written.cend(); ++index) {
            const auto row = stored->constFind(records.at(index).id);
            if (row != stored->cend() && (!any || row->pos > last)) {
                kept[size_t(index - begin)] = any = true;
                last = records[index].pos = row->pos;
            }
        }
        bool renumber = false;
        for (qsizetype index = begin; index < end && !renumber;) {
            if (kept[size_t(index - begin)]) {
                ++index;
                continue;
            }
            qsizetype next = index;
            while (next < end && !kept[size_t(next - begin)])
                ++next;
            const bool hasLow = index > begin;
            const bool hasHigh = next < end;
            const qint64 low = hasLow ? records.at(index - 1).pos : 0;
            const qint64 high = hasHigh ? records.at(next).pos : 0;
            const qint64 count = next - index;
            for (qsizetype at = index; at < next; ++at) {
                const qint64 step = at - index + 1;
                if (!hasLow && !hasHigh)
                    records[at].pos = step * spacing;
                else if (!hasLow)
                    records[at].pos = high - (count - step + 1) * spacing;
                else if (!hasHigh)
                    records[at].pos = low + step * spacing;
                else if (high - low > count)
                    records[at].pos = low + step * ((high - low) / (count + 1));
                else
                    renumber = true;
            }
            index = next;
        }
        if (renumber)
            for (qsizetype index = begin; index < end; ++index)
                records[index].pos = (index - begin + 1) * spacing;
        begin = end;
    }
}

// Whether the record differs from its row as written, place included; a new one does.
template<typename Rows>
bool differs(const Rows &written, const Record &record)
{
    const auto family = written.constFind(record.family);
    if (family == written.cend())
        return true;
    const auto row = family->constFind(record.id);
    return row == family->cend() || row->pos != record.pos || row->value != record.value;
}

const Split *splitOfKey(const QString &key)
{
    for (const Split &split : splits)
        if (key == QStringView(split.key))
            return &split;
    return nullptr;
}

// The records a tracked change named, as their fakes hold them now, that differ from the rows
// written, the rest of each part they belong to, and those taken out; false when the change
// cannot be stored so (a part whose fake reads no single record, a new entry of a list beside
// one it also changed), for a comparison of all it could have changed. A new entry without room
// between its neighbours moves the fewest entries around it apart, never the whole list.
template<typename Rows>
bool trackedChanges(const LocalStore::Fakes &fakes, const RecordChanges &changes, const Rows &written,
                    QList<Record> &changed, QList<std::pair<QString, QString>> &gone, qint64 &compared)
{
    constexpr qint64 spacing = 1024;
    QSet<QString> parts;
    for (auto touched = changes.touched().cbegin(); touched != changes.touched().cend(); ++touched) {
        const Split *split = splitOfKey(touched.key());
        if (!split)
            return false;
        const QString part = QString::fromUtf16(split->part);
        const QString family = QString::fromUtf16(split->family);
        const auto recordOf = [&](const QString &id) -> std::optional<std::optional<RecordChanges::Record>> {
            if (part == u"lessons")
                return fakes.lessons.record(touched.key(), id);
            if (part == u"members")
                return fakes.members.record(touched.key(), id);
            if (part == u"notes")
                return fakes.notes.record(touched.key(), id);
            return std::nullopt;
        };
        parts.insert(part);
        const auto rows = written.constFind(family);
        const auto posOf = [&](const QString &id) -> std::optional<qint64> {
            if (rows == written.cend())
                return std::nullopt;
            const auto row = rows->constFind(id);
            return row == rows->cend() ? std::nullopt : std::optional<qint64>(row->pos);
        };
        // The entries on both sides of a new one, nearest first, taken until the stretch between
        // the entries beyond them holds them all with room to spare, each placed anew in it.
        const auto spread = [&](const QString &id, const RecordChanges::Record &now) {
            const auto beside = [&](const QString &of, bool before) -> std::optional<QString> {
                const std::optional<std::optional<RecordChanges::Record>> found = recordOf(of);
                if (!found || !*found || touched.value().contains(of))
                    return std::nullopt;
                return before ? (*found)->previous : (*found)->next;
            };
            QStringList lower{now.previous};
            QStringList upper{now.next};
            for (;;) {
                const std::optional<QString> beneath = beside(lower.constLast(), true);
                const std::optional<QString> beyond = beside(upper.constLast(), false);
                if (!beneath || !beyond)
                    return false;
                std::optional<qint64> from = beneath->isEmpty() ? std::nullopt : posOf(*beneath);
                std::optional<qint64> to = beyond->isEmpty() ? std::nullopt : posOf(*beyond);
                if ((!beneath->isEmpty() && !from) || (!beyond->isEmpty() && !to))
                    return false;
                const qint64 count = lower.size() + upper.size() + 1;
                if (!from)
                    from = (to ? *to : (count + 1) * spacing) - (count + 1) * spacing;
                if (!to)
                    to = *from + (count + 1) * spacing;
                const qint64 first = from.value_or(0);
                const qint64 last = to.value_or(0);
                if ((last - first) / (count + 1) < spacing / 32) {
                    lower.append(*beneath);
                    upper.append(*beyond);
                    continue;
                }
                QStringList ids(lower.crbegin(), lower.crend());
                ids << id << upper;
                for (qsizetype at = 0; at < ids.size(); ++at) {
                    const std::optional<RecordChanges::Record> entry
                        = ids.at(at) == id ? std::optional(now) : recordOf(ids.at(at)).value_or(std::nullopt);
                    if (!entry)
                        return false;
                    changed.append({family, ids.at(at), first + (at + 1) * ((last - first) / (count + 1)), entry->value});
                }
                return true;
            }
        };
        for (const QString &id : touched.value()) {
            const std::optional<std::optional<RecordChanges::Record>> found = recordOf(id);
            if (!found)
                return false;
            ++compared;
            const std::optional<RecordChanges::Record> &now = *found;
            if (!now) {
                if (posOf(id))
                    gone.append({family, id});
                continue;
            }
            // A list's entries keep their places; a new one goes between its neighbours'.
            std::optional<qint64> pos = split->kind == SplitKind::map ? std::optional<qint64>(0) : posOf(id);
            if (!pos) {
                const std::optional<qint64> low = now->previous.isEmpty() ? std::nullopt : posOf(now->previous);
                const std::optional<qint64> high = now->next.isEmpty() ? std::nullopt : posOf(now->next);
                if ((!now->previous.isEmpty() && !low) || (!now->next.isEmpty() && !high))
                    return false;
                if (low && high && *high - *low < 2) {
                    if (!spread(id, *now))
                        return false;
                    continue;
                }
                pos = low && high ? *low + (*high - *low) / 2 : low ? *low + spacing : high ? *high - spacing : spacing;
            }
            Record record{family, id, *pos, now->value};
            if (differs(written, record))
                changed.append(std::move(record));
        }
    }
    // The rest of each part: its counters and small lists.
    parts.unite(changes.parts());
    for (const QString &part : std::as_const(parts)) {
        QList<Record> rest;
        QJsonObject state;
        if (part == u"lessons")
            state = fakes.lessons.state(false);
        else if (part == u"members")
            state = fakes.members.state(false);
        else if (part == u"notes")
            state = fakes.notes.state(false);
        else if (part == u"studentLessons")
            state = fakes.studentLessons.state();
        else
            return false; // Not read apart here: compared with all the path reaches.
        splitSection(part, state, rest);
        for (Record &record : rest) {
            ++compared;
            if (differs(written, record))
                changed.append(std::move(record));
        }
    }
    return true;
}

QByteArray textOf(const QJsonValue &value)
{
    return (value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject())).toJson(QJsonDocument::Compact);
}

QString sqlError(const QSqlQuery &query)
{
    return query.lastError().text();
}

// SQLite's primary result codes read here.
enum SqliteResult { sqlitePerm = 3, sqliteBusy = 5, sqliteLocked = 6, sqliteNoMem = 7, sqliteReadOnly = 8,
                    sqliteIoErr = 10, sqliteFull = 13, sqliteCantOpen = 14 };

// The primary code of an error (an extended code carries it in its low byte).
int sqliteResult(const QSqlError &error)
{
    return error.nativeErrorCode().toInt() & 0xff;
}

// An error of the disk or the system (full, failing, locked, read-only), not of what the
// database holds: the practice is not to be taken for one that cannot be read.
bool isDiskFault(const QSqlError &error)
{
    switch (sqliteResult(error)) {
    case sqlitePerm:
    case sqliteBusy:
    case sqliteLocked:
    case sqliteNoMem:
    case sqliteReadOnly:
    case sqliteIoErr:
    case sqliteFull:
    case sqliteCantOpen:
        return true;
    default:
        return false;
    }
}
} // namespace

QString LocalStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

LocalStore::LocalStore(QString folder, const StoredForms *forms)
    : m_folder(std::move(folder))
    , m_forms(forms)
{
}

LocalStore::~LocalStore()
{
    closeDatabase();
}

QString LocalStore::databaseFile() const
{
    return QDir(m_folder).filePath(QStringLiteral("practice.db"));
}

QString LocalStore::stateFile() const
{
    return QDir(m_folder).filePath(QStringLiteral("state.json"));
}

QString LocalStore::keptAnswersFile() const
{
    return QDir(m_folder).filePath(QStringLiteral("kept-answers.jsonl"));
}

bool LocalStore::lock(QString *error)
{
    if (!QDir().mkpath(QDir(m_folder).filePath(QStringLiteral("media")))) {
        *error = QStringLiteral("cannot make the data folder %1").arg(m_folder);
        return false;
    }
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("lock")));
    // A lock is stale only when its process is gone, never for its age: a service runs for hours.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    // A lock left by a stop cannot be taken over where nothing can be written either.
    QTemporaryFile probe(QDir(m_folder).filePath(QStringLiteral("write-check-XXXXXX")));
    if (!probe.open()) {
        *error = QStringLiteral("the data folder %1 is read-only (%2); give the service a folder it can write with --data")
                     .arg(m_folder, probe.errorString());
    } else if (m_lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString app;
        m_lock->getLockInfo(&pid, &host, &app);
        *error = QStringLiteral("another local service (process %1) is using the data folder %2; stop it, "
                                "or give this one a folder of its own with --data")
                     .arg(pid)
                     .arg(m_folder);
    } else {
        *error = QStringLiteral("cannot write the lock file in %1").arg(m_folder);
    }
    m_lock.reset();
    return false;
}

int LocalStore::sectionsOf(const QString &path)
{
    struct Prefix {
        QLatin1StringView prefix;
        int parts;
    };
    // The first that the path starts with; any other path may change anything.
    static const Prefix prefixes[] = {
        // His lesson states are marked deleted too.
        {"member/deleteMemberById"_L1, lessonsSection | membersSection | smallSections},
        {"member/"_L1, membersSection | smallSections},
        {"paymentRecord/"_L1, membersSection | smallSections},
        {"memberSubscription/"_L1, membersSection | smallSections},
        {"schedule/"_L1, lessonsSection | smallSections},
        {"teacherRestTime/"_L1, lessonsSection | smallSections},
        {"teacherBookingSetting/"_L1, lessonsSection | smallSections},
        {"recruit/lead/convert"_L1, membersSection | smallSections},
        {"recruit/"_L1, smallSections},
        {"device/"_L1, smallSections},
        {"verifyCode/"_L1, smallSections},
        {"user/"_L1, smallSections},
        {"config/"_L1, smallSections},
        {"abtest/"_L1, smallSections},
        {"feedback/"_L1, smallSections},
    };
    for (const Prefix &prefix : prefixes)
        if (path.startsWith(prefix.prefix))
            return prefix.parts;
    return allSections;
}

QJsonObject LocalStore::snapshot(const Fakes &fakes, const QString &baseUrl, int parts)
{
    QJsonObject state{{QStringLiteral("format"), storeFormat}, {QStringLiteral("baseUrl"), baseUrl}};
    if (parts & lessonsSection)
        state.insert(QStringLiteral("lessons"), fakes.lessons.state());
    if (parts & membersSection)
        state.insert(QStringLiteral("members"), fakes.members.state());
    if (!(parts & smallSections))
        return state;
    const FakeConfigApi::Data &config = fakes.config.data();
    const FakePracticeApi::Data &practice = fakes.practice.data();
    state.insert(QStringLiteral("devices"), fakes.devices.state());
    state.insert(QStringLiteral("account"), fakes.account.data().account);
    state.insert(QStringLiteral("accountAvatar"), QString::fromLatin1(fakes.account.data().uploadedAvatar.toBase64()));
    state.insert(QStringLiteral("accountAvatarUploads"), fakes.account.data().avatarUploads);
    state.insert(QStringLiteral("config"), QJsonObject{{QStringLiteral("variants"), config.variants},
                                                       {QStringLiteral("config"), config.config},
                                                       {QStringLiteral("version"), config.version}});
    state.insert(QStringLiteral("practice"), QJsonObject{{QStringLiteral("students"), practice.students},
                                                         {QStringLiteral("pendingBookings"), practice.pendingBookings},
                                                         {QStringLiteral("statistics"), practice.statistics},
                                                         {QStringLiteral("attendances"), practice.attendances},
                                                         {QStringLiteral("payments"), practice.payments},
                                                         {QStringLiteral("subscriptions"), practice.subscriptions}});
    state.insert(QStringLiteral("notes"), fakes.notes.state());
    state.insert(QStringLiteral("recruit"), fakes.recruit.state());
    state.insert(QStringLiteral("studentLessons"), fakes.studentLessons.state());
    // Drafts lapse with the process; their ids do not come again.
    state.insert(QStringLiteral("assistant"), QJsonObject{{QStringLiteral("nextId"), fakes.assistant.nextId()}});
    return state;
}

namespace {
// A part of a state in the form of state.json, as it is stored (the account's three values in one).
QJsonObject sectionIn(const QJsonObject &state, const QString &name)
{
    if (name == u"account")
        return {{u"account"_s, state.value(u"account")},
                {u"avatar"_s, state.value(u"accountAvatar")},
                {u"avatarUploads"_s, state.value(u"accountAvatarUploads")}};
    return state.value(name).toObject();
}

// The stored rows in the form of state.json.
template<typename Rows>
QJsonObject stateOfRows(const Rows &rows)
{
    QJsonObject state{{u"format"_s, storeFormat}};
    const auto parts = rows.constFind(partsFamily);
    if (parts == rows.cend())
        return state;
    for (auto it = parts->cbegin(); it != parts->cend(); ++it) {
        const QJsonObject part = joinSection(it.key(), it->value.toObject(), rows);
        if (it.key() == u"account") {
            state.insert(u"account"_s, part.value(u"account"));
            state.insert(u"accountAvatar"_s, part.value(u"avatar"));
            state.insert(u"accountAvatarUploads"_s, part.value(u"avatarUploads"));
        } else {
            state.insert(it.key(), part);
        }
    }
    return state;
}
} // namespace

QString LocalStore::checkState(const QJsonObject &stored) const
{
    if (stored.value(u"format").toInt() != storeFormat)
        return QStringLiteral("not a state of this service's format %1").arg(storeFormat);
    for (const QString &section : objectSections())
        if (!stored.value(section).isObject())
            return QStringLiteral("the part \"%1\" is missing").arg(section);
    // The lists and maps the records are kept in: without them no record can be told apart.
    for (const QString &name : partNames()) {
        const QJsonValue part = stored.value(name);
        if (name != u"account" && !part.isUndefined() && !part.isObject())
            return QStringLiteral("\"%1\" holds a value of the wrong type").arg(name);
        for (const Split &split : splits) {
            if (name != QStringView(split.part))
                continue;
            const QString key = QString::fromUtf16(split.key);
            const QJsonValue inner = part.toObject().value(key);
            if (inner.isUndefined() || inner.isNull())
                continue;
            bool readable = split.kind == SplitKind::list ? inner.isArray() : inner.isObject();
            if (readable && split.kind == SplitKind::mapOfLists) {
                const QJsonObject lists = inner.toObject();
                readable = std::all_of(lists.begin(), lists.end(), [](const QJsonValue &list) { return list.isArray(); });
            }
            if (!readable)
                return QStringLiteral("\"%1.%2\" holds a value of the wrong type").arg(name, key);
        }
    }
    return {};
}

StoredForms LocalStore::formsOf(const Fakes &fakes, const QString &baseUrl)
{
    const QJsonObject written = snapshot(fakes, baseUrl);
    QList<Record> records;
    for (const QString &name : partNames())
        splitSection(name, sectionIn(written, name), records);
    StoredForms forms;
    for (const Record &record : std::as_const(records))
        forms.add(record.family, record.id, record.value);
    return forms;
}

namespace {
// A step of a path inside a record: a key, or a place in a list.
struct StoredPathStep {
    QString key;
    qsizetype index = -1;
};

QList<StoredPathStep> storedPathSteps(const QString &path)
{
    QList<StoredPathStep> steps;
    for (const QString &segment : path.split(u'.')) {
        const qsizetype bracket = segment.indexOf(u'[');
        // A record that is a list itself starts at a place in it.
        if (bracket != 0)
            steps.append({bracket < 0 ? segment : segment.left(bracket)});
        for (qsizetype at = bracket; at >= 0; at = segment.indexOf(u'[', at + 1))
            steps.append({{}, QStringView(segment).mid(at + 1, segment.indexOf(u']', at) - at - 1).toLongLong()});
    }
    return steps;
}

// Takes out what the path leads to, at its step last.
QJsonValue takenOut(QJsonValue value, const QList<StoredPathStep> &steps, qsizetype at, qsizetype last)
{
    const StoredPathStep &step = steps.at(at);
    if (step.index >= 0) {
        QJsonArray array = value.toArray();
        if (at == last)
            array.removeAt(step.index);
        else
            array.replace(step.index, takenOut(array.at(step.index), steps, at + 1, last));
        return array;
    }
    QJsonObject object = value.toObject();
    if (at == last)
        object.remove(step.key);
    else
        object.insert(step.key, takenOut(object.value(step.key), steps, at + 1, last));
    return object;
}

// The step a value is taken out at: the first place in a list (its entry goes whole), else the
// value itself.
qsizetype entryStep(const QList<StoredPathStep> &steps)
{
    for (qsizetype at = 0; at < steps.size(); ++at)
        if (steps.at(at).index >= 0)
            return at;
    return steps.size() - 1;
}

// What a schedule made without the value gets: the one every practice starts with is named so,
// another is named as it is sent, nothing; its other values as schedule/create gives them.
QJsonValue scheduleStandIn(const QJsonObject &lessons, qsizetype index, const QString &key)
{
    const bool isDefault = lessons.value(u"schedules").toArray().at(index).toObject().value(u"id")
                           == lessons.value(u"defaultScheduleId");
    if (key == u"name")
        return isDefault ? FakeLessonApi::defaultScheduleName : QString();
    if (key == u"isDefault")
        return isDefault;
    if (key == u"color")
        return qint64(0xFF3B82F6);
    if (key == u"sortOrder")
        return int(index);
    return QJsonValue::Undefined;
}

// The rest of a part without the value of the wrong type at path: a list's entry holding it goes
// whole (a rest time, a session), a value inside an object alone (a setting, the account's name).
// A schedule holds its lessons: it stays, the wrong value in it giving way to what a new one
// gets. Nothing when the value is the part's own (a counter of ids), which no default can stand
// in for.
std::optional<QJsonObject> partWithout(const QString &name, const QJsonObject &part, const QString &path)
{
    const QList<StoredPathStep> steps = storedPathSteps(path);
    const qsizetype last = entryStep(steps);
    if (path == u"." || last < 1)
        return std::nullopt;
    if (name == u"lessons" && last == 1 && steps.size() > 2 && steps.first().key == u"schedules") {
        const QJsonValue standIn = steps.size() == 3 ? scheduleStandIn(part, steps.at(1).index, steps.at(2).key)
                                                     : QJsonValue(QJsonValue::Undefined);
        if (standIn.isUndefined())
            return takenOut(part, steps, 0, steps.size() - 1).toObject();
        QJsonArray schedules = part.value(u"schedules").toArray();
        QJsonObject schedule = schedules.at(steps.at(1).index).toObject();
        schedule.insert(steps.at(2).key, standIn);
        schedules.replace(steps.at(1).index, schedule);
        QJsonObject rest = part;
        rest.insert(u"schedules"_s, schedules);
        return rest;
    }
    return takenOut(part, steps, 0, last).toObject();
}

// A record holding the entries of many (a lesson's students' states, a note's feedback and
// media) without the value of the wrong type at path: the entry holding it goes, or the value
// alone inside an object, and the rest of the record stays. Nothing when the record itself is of
// another type.
std::optional<QJsonValue> recordWithout(const QJsonValue &record, const QString &path)
{
    if (path == u".")
        return std::nullopt;
    const QList<StoredPathStep> steps = storedPathSteps(path);
    const qsizetype last = entryStep(steps);
    return takenOut(record, steps, 0, last);
}

// A stored value without the value of the wrong type at path: of the rest of a part what holds
// it, of a record holding the entries of many the entry; nothing when it goes whole.
std::optional<QJsonValue> valueWithout(const QString &family, const QString &id, const QJsonValue &value, const QString &path)
{
    if (family == partsFamily) {
        const std::optional<QJsonObject> rest = partWithout(id, value.toObject(), path);
        return rest ? std::optional<QJsonValue>(*rest) : std::nullopt;
    }
    if (family == u"lesson_states" || family == u"notes")
        return recordWithout(value, path);
    return std::nullopt;
}

// What a start left out of a stored practice.
struct LeftOutValue {
    QString family;
    QString id;
    QString path;
};

// Takes each record holding a value of another type than its family's form out of the rows, or
// only what holds the value where a record keeps the rest (valueWithout); the reason when a
// part's own value is wrong, which nothing can be taken out of.
template<typename Rows>
QString leaveOutWrongTypes(const StoredForms &forms, Rows &rows, QList<LeftOutValue> &leftOut)
{
    for (auto family = rows.begin(); family != rows.end(); ++family) {
        for (auto row = family->begin(); row != family->end();) {
            QString path = forms.mismatch(family.key(), row.key(), row->value);
            if (path.isEmpty()) {
                ++row;
                continue;
            }
            QJsonValue value = row->value;
            while (!path.isEmpty()) {
                const std::optional<QJsonValue> rest = valueWithout(family.key(), row.key(), value, path);
                if (!rest && family.key() == partsFamily)
                    return QStringLiteral("\"%1/%2.%3\" holds a value of the wrong type").arg(family.key(), row.key(), path);
                leftOut.append({family.key(), row.key(), path});
                if (!rest)
                    break;
                value = *rest;
                path = forms.mismatch(family.key(), row.key(), value);
            }
            if (path.isEmpty()) {
                row->value = value;
                ++row;
            } else {
                row = family->erase(row);
            }
        }
    }
    return {};
}

QString leftOutText(const QList<LeftOutValue> &leftOut)
{
    QStringList names;
    for (const LeftOutValue &value : leftOut)
        names << QStringLiteral("%1/%2 (\"%3\")").arg(value.family, value.id, value.path);
    return names.join(QStringLiteral(", "));
}
} // namespace

bool LocalStore::setAside(const QString &path, const QDateTime &now, QString *aside)
{
    *aside = asideName(path, now);
    return QFile::rename(path, *aside);
}

LocalStore::Loaded LocalStore::load(const Fakes &fakes, const QString &baseUrl, QString *message)
{
    if (QFile::exists(databaseFile()))
        return loadDatabase(fakes, baseUrl, message);
    // The log of writes of a database that is gone holds part of a practice at most: SQLite
    // would take it up into a new one, or drop it.
    QStringList aside;
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString file = databaseFile() + QLatin1String(suffix);
        if (!QFile::exists(file))
            continue;
        QString asideFile;
        if (!setAside(file, fakes.keptAnswers.clock().now(), &asideFile)) {
            *message = QStringLiteral("%1 is there without the database %2, and cannot be moved aside").arg(file, databaseFile());
            return Loaded::refused;
        }
        aside << QStringLiteral("%1 is there without the database %2; it is kept as %3").arg(file, databaseFile(), asideFile);
    }
    const Loaded loaded = loadLegacy(fakes, baseUrl, message);
    if (aside.isEmpty())
        return loaded;
    if (!message->isEmpty())
        aside << *message;
    *message = aside.join(u'\n');
    return loaded == Loaded::nothing ? Loaded::broken : loaded;
}

void LocalStore::loadMedia(const Fakes &fakes)
{
    const QDir media(QDir(m_folder).filePath(QStringLiteral("media")));
    for (const QString &name : media.entryList(QDir::Files)) {
        QFile item(media.filePath(name));
        if (isPlainName(name) && item.open(QIODevice::ReadOnly)) {
            if (name.startsWith(QLatin1String("recruit-")))
                fakes.recruit.setFile(name, item.readAll());
            else
                fakes.notes.setFile(name, item.readAll());
            m_mediaWritten.insert(name);
        }
    }
}

bool LocalStore::openDatabase(QString *error, bool *diskFault)
{
    m_connection = QStringLiteral("local-store-%1").arg(quintptr(this));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(databaseFile());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
        if (!db.open()) {
            *error = db.lastError().text();
            if (diskFault)
                *diskFault = isDiskFault(db.lastError());
        } else {
            QSqlQuery query(db);
            // Durable at each commit; a reader never waits for a writer.
            for (const char *statement :
                 {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                  // Copied into the database by LogCheckpoints, never inside a write.
                  "PRAGMA wal_autocheckpoint=0",
                  "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value TEXT NOT NULL)",
                  "CREATE TABLE IF NOT EXISTS records(family TEXT NOT NULL, id TEXT NOT NULL, pos INTEGER NOT NULL, "
                  "json TEXT NOT NULL, PRIMARY KEY(family, id)) WITHOUT ROWID",
                  "CREATE TABLE IF NOT EXISTS kept_answers(key TEXT PRIMARY KEY, at INTEGER NOT NULL, json TEXT NOT NULL)",
                  "CREATE INDEX IF NOT EXISTS kept_answers_at ON kept_answers(at)"}) {
                if (!query.exec(QString::fromLatin1(statement))) {
                    *error = sqlError(query);
                    if (diskFault)
                        *diskFault = isDiskFault(query.lastError());
                    break;
                }
            }
        }
    }
    if (error->isEmpty()) {
        m_checkpoints = std::make_unique<LogCheckpoints>(databaseFile());
        return true;
    }
    closeDatabase(false);
    return false;
}

void LocalStore::closeDatabase(bool checkpoint)
{
    m_checkpoints.reset();
    if (m_connection.isEmpty())
        return;
    if (checkpoint) {
        // The log of writes into the database itself, so that practice.db alone holds the
        // practice, as a copy of it would be taken.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

namespace {
// The database's records by family and id (those holding the text, when one is given); false
// with the reason in *error.
template<typename Rows>
bool readRecords(QSqlDatabase &db, Rows &rows, QString *error, const QString &holding = {}, bool *diskFault = nullptr)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(holding.isEmpty() ? QStringLiteral("SELECT family, id, pos, json FROM records")
                                    : QStringLiteral("SELECT family, id, pos, json FROM records WHERE instr(json, ?) > 0"));
    if (!holding.isEmpty())
        query.addBindValue(holding);
    if (!query.exec()) {
        *error = sqlError(query);
        if (diskFault)
            *diskFault = isDiskFault(query.lastError());
        return false;
    }
    while (query.next()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(query.value(3).toByteArray(), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            *error = QStringLiteral("the record %1 %2 is damaged (%3)")
                         .arg(query.value(0).toString(), query.value(1).toString(), parseError.errorString());
            return false;
        }
        auto &row = rows[query.value(0).toString()][query.value(1).toString()];
        row.pos = query.value(2).toLongLong();
        row.value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    return true;
}

QString metaValue(QSqlDatabase &db, const QString &name)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT value FROM meta WHERE name = ?"));
    query.addBindValue(name);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}
} // namespace

namespace {
qint64 copyRoomForTesting = -1;

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// Copies the database as it is to a name of its own beside it: empty, with the reason in *error,
// when it cannot be, and nothing of the copy left.
QString copyDatabaseAside(QSqlDatabase &db, const QString &databaseFile, const QDateTime &now, QString *error)
{
    const QString aside = asideName(databaseFile, now);
    QSqlQuery query(db);
    // The pages in use are what the copy takes.
    qint64 needed = 0;
    if (query.exec(QStringLiteral("SELECT (p.page_count - f.freelist_count) * s.page_size "
                                  "FROM pragma_page_count() p, pragma_freelist_count() f, pragma_page_size() s"))
        && query.next())
        needed = query.value(0).toLongLong();
    const qint64 room = copyRoomForTesting >= 0 ? copyRoomForTesting
                                                : QStorageInfo(QFileInfo(databaseFile).absolutePath()).bytesAvailable();
    query.prepare(QStringLiteral("VACUUM INTO ?"));
    query.addBindValue(aside);
    bool made = query.exec();
    QString failure = made ? QString() : sqlError(query);
    bool full = !made && sqliteResult(query.lastError()) == sqliteFull;
    if (made && copyRoomForTesting >= 0 && needed > copyRoomForTesting) {
        // As a full disk leaves it: cut off where the room ran out.
        QFile::resize(aside, copyRoomForTesting);
        made = false;
        full = true;
    }
    query.finish();
    if (made)
        return aside;
    // The name was free: what is there is this copy's.
    QFile::remove(aside);
    QFile::remove(aside + QStringLiteral("-journal"));
    *error = full || (room >= 0 && room < needed)
                 ? QStringLiteral("no room for it: it needs %1, %2 is free").arg(sizeText(needed), sizeText(std::max<qint64>(room, 0)))
                 : failure;
    return {};
}

// Takes out of the database what a start left out: its copy is made first.
template<typename Rows>
QString dropLeftOut(QSqlDatabase &db, const Rows &rows, const QList<LeftOutValue> &leftOut)
{
    QString error;
    if (!db.transaction())
        return db.lastError().text();
    QSqlQuery query(db);
    QSet<std::pair<QString, QString>> done;
    for (const LeftOutValue &value : leftOut) {
        if (done.contains({value.family, value.id}))
            continue;
        done.insert({value.family, value.id});
        const auto family = rows.value(value.family);
        const auto row = family.constFind(value.id);
        if (row == family.cend()) {
            query.prepare(QStringLiteral("DELETE FROM records WHERE family = ? AND id = ?"));
            query.addBindValue(value.family);
            query.addBindValue(value.id);
        } else {
            query.prepare(QStringLiteral("UPDATE records SET json = ? WHERE family = ? AND id = ?"));
            query.addBindValue(QString::fromUtf8(textOf(row->value)));
            query.addBindValue(value.family);
            query.addBindValue(value.id);
        }
        if (!query.exec()) {
            error = sqlError(query);
            break;
        }
    }
    query.finish();
    if (error.isEmpty() && !db.commit())
        error = db.lastError().text();
    if (!error.isEmpty()) {
        db.rollback();
        return error;
    }
    return {};
}
} // namespace

LocalStore::Loaded LocalStore::loadDatabase(const Fakes &fakes, const QString &baseUrl, QString *message)
{
    QString reason;
    Rows rows;
    QJsonObject stored;
    QList<LeftOutValue> leftOut;
    KeptAnswers &kept = fakes.keptAnswers;
    kept.clear();
    // The kept answers: a damaged one is reported and left out, one dated ahead of the clock
    // (the clock was set back) is counted from now.
    QStringList damaged;
    QStringList dropped;
    QList<std::pair<QString, qint64>> recounted;
    QString copiedAside;
    QStringList reported;
    // Why the start stops with the database left as it is.
    QString refusal;
    bool diskFault = false;
    if (openDatabase(&reason, &diskFault)) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (reason.isEmpty() && metaValue(db, QStringLiteral("format")) != QString::number(storeFormat))
            reason = QStringLiteral("not a state of this service's format %1").arg(storeFormat);
        if (reason.isEmpty() && readRecords(db, rows, &reason, {}, &diskFault)) {
            // A part put together from its rows is always an object: its own row is checked here.
            const QHash<QString, Row> parts = rows.value(partsFamily);
            for (auto it = parts.cbegin(); reason.isEmpty() && it != parts.cend(); ++it)
                if (!it->value.isObject())
                    reason = QStringLiteral("\"%1/%2\" holds a value of the wrong type").arg(partsFamily, it.key());
            if (reason.isEmpty())
                reason = leaveOutWrongTypes(*m_forms, rows, leftOut);
            if (reason.isEmpty()) {
                stored = stateOfRows(rows);
                reason = checkState(stored);
            }
        }
        const QString storedBase = metaValue(db, QStringLiteral("baseUrl"));
        if (reason.isEmpty()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            const qint64 now = kept.clock().nowMs();
            if (query.exec(QStringLiteral("SELECT key, json FROM kept_answers ORDER BY at"))) {
                while (query.next()) {
                    const QString key = query.value(0).toString();
                    QByteArray text = query.value(1).toByteArray();
                    // Their addresses follow the service to another port, as the records' do below.
                    if (!storedBase.isEmpty() && storedBase != baseUrl)
                        text.replace(storedBase.toUtf8(), baseUrl.toUtf8());
                    QJsonParseError parseError;
                    QJsonObject entry = QJsonDocument::fromJson(text, &parseError).object();
                    const qint64 atMs = entry.value(u"at").toInteger();
                    QString problem;
                    if (parseError.error != QJsonParseError::NoError || entry.isEmpty()) {
                        problem = QStringLiteral("not a JSON object");
                    } else if (atMs > now + keptClockGraceMs) {
                        entry.insert(QStringLiteral("at"), now);
                        if (kept.restore(entry, &problem)) {
                            recounted.append({key, now});
                            damaged << QStringLiteral("%1: saved at %2, ahead of the clock; kept, counted from now")
                                           .arg(key, QDateTime::fromMSecsSinceEpoch(atMs).toString(Qt::ISODate));
                        }
                    } else {
                        kept.restore(entry, &problem);
                    }
                    if (!problem.isEmpty()) {
                        damaged << QStringLiteral("%1: %2").arg(key, problem);
                        dropped << key;
                    }
                }
            } else {
                damaged << sqlError(query);
            }
            query.finish();
            // One copy of the database as it was, before anything leaves it, holds both what was
            // left out and the damaged answers. Without it nothing leaves: the start stops, the
            // practice where it is, never taken for one that cannot be read.
            if (!leftOut.isEmpty() || !dropped.isEmpty()) {
                QString error;
                copiedAside = copyDatabaseAside(db, databaseFile(), kept.clock().now(), &error);
                if (copiedAside.isEmpty()) {
                    QStringList would;
                    if (!leftOut.isEmpty())
                        would << QStringLiteral("the values of the wrong type %1").arg(leftOutText(leftOut));
                    if (!dropped.isEmpty())
                        would << QStringLiteral("the damaged kept answers %1").arg(dropped.join(QStringLiteral(", ")));
                    refusal = QStringLiteral("cannot keep a copy of %1 as it was (%2), so %3 cannot be left out of it; "
                                             "it is left as it is: make room and start again")
                                  .arg(databaseFile(), error, would.join(QStringLiteral(" and ")));
                    reason = refusal;
                }
            }
        }
        if (reason.isEmpty() && !leftOut.isEmpty())
            reason = dropLeftOut(db, rows, leftOut);
        if (reason.isEmpty() && (!dropped.isEmpty() || !recounted.isEmpty())) {
            db.transaction();
            QSqlQuery change(db);
            for (const QString &key : std::as_const(dropped)) {
                change.prepare(QStringLiteral("DELETE FROM kept_answers WHERE key = ?"));
                change.addBindValue(key);
                change.exec();
            }
            for (const auto &[key, atMs] : std::as_const(recounted)) {
                change.prepare(QStringLiteral("UPDATE kept_answers SET at = ?, json = ? WHERE key = ?"));
                change.addBindValue(atMs);
                change.addBindValue(QString::fromUtf8(QJsonDocument(kept.entry(key)).toJson(QJsonDocument::Compact)));
                change.addBindValue(key);
                change.exec();
            }
            db.commit();
        }
        // The service's own addresses (avatar, media) follow it to another port, once it is
        // known whole: a database set aside stays as it was.
        if (reason.isEmpty() && !storedBase.isEmpty() && storedBase != baseUrl) {
            QSqlQuery query(db);
            db.transaction();
            bool moved = true;
            for (const char *statement : {"UPDATE records SET json = replace(json, :old, :new) WHERE instr(json, :old) > 0",
                                          "UPDATE kept_answers SET json = replace(json, :old, :new) WHERE instr(json, :old) > 0",
                                          "UPDATE meta SET value = :new WHERE name = 'baseUrl' AND value = :old"}) {
                query.prepare(QString::fromLatin1(statement));
                query.bindValue(QStringLiteral(":old"), storedBase);
                query.bindValue(QStringLiteral(":new"), baseUrl);
                moved = moved && query.exec();
            }
            if (!moved || !db.commit()) {
                db.rollback();
                reason = sqlError(query);
            }
            if (reason.isEmpty() && readRecords(db, rows, &reason, baseUrl))
                stored = stateOfRows(rows);
        }
    }
    if (!reason.isEmpty()) {
        kept.clear();
        closeDatabase(false);
        if (diskFault)
            refusal = QStringLiteral("cannot read %1 (%2), through a fault of the disk, not of the practice; it is left as it "
                                     "is: make room (or mend the disk) and start again")
                          .arg(databaseFile(), reason);
        if (!refusal.isEmpty()) {
            *message = refusal;
            return Loaded::refused;
        }
        QString aside;
        if (!setAside(databaseFile(), kept.clock().now(), &aside)) {
            *message = QStringLiteral("%1 cannot be read (%2), nor moved aside").arg(databaseFile(), reason);
            return Loaded::refused;
        }
        // What an unfinished write left beside it goes with it.
        for (const char *suffix : {"-wal", "-shm"})
            if (QFile::exists(databaseFile() + QLatin1String(suffix)))
                QFile::rename(databaseFile() + QLatin1String(suffix), aside + QLatin1String(suffix));
        *message = QStringLiteral("%1 cannot be read (%2); it is kept as %3").arg(databaseFile(), reason, aside);
        return Loaded::broken;
    }
    apply(stored, fakes);
    loadMedia(fakes);
    m_written = std::move(rows);
    m_replaceAll = false;

    // The copy is named once, by the first that needed it.
    QString copyNamed = copiedAside.isEmpty() ? QString() : QStringLiteral("; the database as it was is kept as ") + copiedAside;
    if (!leftOut.isEmpty()) {
        reported << QStringLiteral("%1 holds values of the wrong type; left out: %2%3")
                        .arg(databaseFile(), leftOutText(leftOut), std::exchange(copyNamed, QString()));
    }
    if (!damaged.isEmpty())
        reported << QStringLiteral("%1 has damaged kept answers (%2); the damaged ones are left out%3")
                        .arg(databaseFile(), damaged.join(QStringLiteral("; ")), dropped.isEmpty() ? QString() : copyNamed);
    *message = reported.join(u'\n');
    return Loaded::restored;
}

QJsonObject LocalStore::readStored(const QString &folder, QList<QJsonObject> *kept)
{
    const QString file = QDir(folder).filePath(QStringLiteral("practice.db"));
    if (!QFile::exists(file))
        return {};
    static int opened = 0;
    const QString connection = QStringLiteral("local-store-read-%1").arg(++opened);
    QJsonObject state;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        QHash<QString, QHash<QString, Row>> rows;
        QString error;
        if (db.open() && readRecords(db, rows, &error)) {
            state = stateOfRows(rows);
            if (const QString base = metaValue(db, QStringLiteral("baseUrl")); !base.isEmpty())
                state.insert(QStringLiteral("baseUrl"), base);
        }
        QSqlQuery query(db);
        if (kept && query.exec(QStringLiteral("SELECT json FROM kept_answers ORDER BY at")))
            while (query.next())
                kept->append(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return state;
}

LocalStore::Loaded LocalStore::loadLegacy(const Fakes &fakes, const QString &baseUrl, QString *message)
{
    QFile file(stateFile());
    if (!file.exists())
        return Loaded::nothing;
    QString reason;
    QJsonObject stored;
    QString storedBase;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else {
        QByteArray content = file.readAll();
        file.close();
        QJsonParseError parseError;
        QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
        storedBase = document.object().value(u"baseUrl").toString();
        // The service's own addresses (avatar, media) follow it to another port.
        if (!storedBase.isEmpty() && storedBase != baseUrl) {
            content.replace(storedBase.toUtf8(), baseUrl.toUtf8());
            document = QJsonDocument::fromJson(content, &parseError);
        }
        stored = document.object();
        if (parseError.error != QJsonParseError::NoError)
            reason = parseError.errorString() + QStringLiteral(" at byte ") + QString::number(parseError.offset);
        else if (!document.isObject())
            reason = QStringLiteral("not a state of this service's format %1").arg(storeFormat);
        else
            reason = checkState(stored);
        if (reason.isEmpty() && stored.contains(u"saves") && !stored.value(u"saves").isDouble())
            reason = QStringLiteral("\"saves\" holds a value of the wrong type");
        // Kept inside state.json by the services before the journal.
        fakes.keptAnswers.clear();
        const QJsonValue writeKeys = stored.value(u"writeKeys");
        if (reason.isEmpty() && !writeKeys.isUndefined() && !writeKeys.isObject())
            reason = QStringLiteral("\"writeKeys\" holds a value of the wrong type");
        const QJsonObject keys = writeKeys.toObject();
        for (auto it = keys.begin(); reason.isEmpty() && it != keys.end(); ++it) {
            QJsonObject entry = it.value().toObject();
            entry.insert(QStringLiteral("key"), it.key());
            if (QString problem; !fakes.keptAnswers.restore(entry, &problem))
                reason = QStringLiteral("the kept answer \"writeKeys.%1\" is damaged (%2)").arg(it.key(), problem);
        }
        if (!reason.isEmpty())
            fakes.keptAnswers.clear();
    }
    if (!reason.isEmpty()) {
        const QString aside = asideName(stateFile(), fakes.keptAnswers.clock().now());
        if (!QFile::rename(stateFile(), aside)) {
            *message = QStringLiteral("%1 cannot be read (%2), nor moved aside").arg(stateFile(), reason);
            return Loaded::refused;
        }
        *message = QStringLiteral("%1 cannot be read (%2); it is kept as %3").arg(stateFile(), reason, aside);
        return Loaded::broken;
    }

    // An older service's text ids become the numbers the service gives now.
    LocalIdMigration::apply(stored);
    // Its records are checked one by one, as a database's are.
    QList<Record> records;
    for (const QString &name : partNames())
        if (stored.value(name).isObject() || name == u"account")
            splitSection(name, sectionIn(stored, name), records);
    Rows rows;
    for (Record &record : records)
        rows[record.family].insert(record.id, Row{record.pos, std::move(record.value)});
    QList<LeftOutValue> leftOut;
    if (const QString wrong = leaveOutWrongTypes(*m_forms, rows, leftOut); !wrong.isEmpty()) {
        const QString aside = asideName(stateFile(), fakes.keptAnswers.clock().now());
        if (!QFile::rename(stateFile(), aside)) {
            *message = QStringLiteral("%1 cannot be read (%2), nor moved aside").arg(stateFile(), wrong);
            return Loaded::refused;
        }
        fakes.keptAnswers.clear();
        *message = QStringLiteral("%1 cannot be read (%2); it is kept as %3").arg(stateFile(), wrong, aside);
        return Loaded::broken;
    }
    if (!leftOut.isEmpty()) {
        const QJsonObject parts = stateOfRows(rows);
        for (auto it = parts.begin(); it != parts.end(); ++it)
            stored.insert(it.key(), it.value());
        // Copied, not moved: the import renames the file itself once stored.
        const QString aside = asideName(stateFile(), fakes.keptAnswers.clock().now());
        const bool copied = QFile::copy(stateFile(), aside);
        *message = QStringLiteral("%1 holds values of the wrong type; left out: %2%3")
                       .arg(stateFile(), leftOutText(leftOut),
                            copied ? QStringLiteral("; the file as it was is kept as ") + aside : QString());
    }
    apply(stored, fakes);
    loadMedia(fakes);
    m_legacySaves = stored.value(u"saves").toInteger();
    loadKeptAnswers(fakes.keptAnswers, storedBase, baseUrl, stored.value(u"keptNewest").toObject(), message);
    // Stored in the database by the first save, then no longer read.
    m_importing = true;
    return Loaded::restored;
}

void LocalStore::loadKeptAnswers(KeptAnswers &kept, const QString &storedBase, const QString &baseUrl,
                                 const QJsonObject &newest, QString *message)
{
    QStringList damaged;
    QFile file(keptAnswersFile());
    const bool exists = file.exists();
    QByteArray content;
    if (file.open(QIODevice::ReadOnly)) {
        content = file.readAll();
        file.close();
    } else if (exists) {
        damaged << QStringLiteral("it cannot be read: ") + file.errorString();
    }
    if (!storedBase.isEmpty() && storedBase != baseUrl)
        content.replace(storedBase.toUtf8(), baseUrl.toUtf8());
    const QList<QByteArray> lines = content.split('\n');
    qsizetype last = lines.size() - 1;
    while (last >= 0 && lines.at(last).trimmed().isEmpty())
        --last;
    const qint64 now = kept.clock().nowMs();
    for (qsizetype index = 0; index <= last; ++index) {
        const QByteArray &line = lines.at(index);
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError parseError;
        QJsonObject entry = QJsonDocument::fromJson(line, &parseError).object();
        const QJsonValue save = entry.value(u"save");
        const qint64 atMs = entry.value(u"at").toInteger();
        QString problem;
        if (parseError.error != QJsonParseError::NoError || entry.isEmpty()) {
            problem = QStringLiteral("not a JSON object");
        } else if (!save.isDouble()) {
            problem = QStringLiteral("no save");
        } else if (save.toInteger() > m_legacySaves) {
            // Appended for a save that never landed, its change not stored either: only the
            // last line, of the very next save, can be one.
            if (index == last && save.toInteger() == m_legacySaves + 1)
                continue;
            problem = QStringLiteral("of save %1, after the stored state's %2").arg(save.toInteger()).arg(m_legacySaves);
        } else if (atMs > now + keptClockGraceMs) {
            // The clock was set back, or the time is wrong: kept no longer than a day from now.
            entry.insert(QStringLiteral("at"), now);
            if (kept.restore(entry, &problem))
                damaged << QStringLiteral("line %1: saved at %2, ahead of the clock; kept, counted from now")
                               .arg(index + 1)
                               .arg(QDateTime::fromMSecsSinceEpoch(atMs).toString(Qt::ISODate));
        } else {
            kept.restore(entry, &problem);
        }
        if (!problem.isEmpty())
            damaged << QStringLiteral("line %1: %2").arg(index + 1).arg(problem);
    }
    // The state names the newest answer kept: missing while it should still answer, the journal
    // was emptied or cut short. Without it (none kept, or all expired) an empty journal is whole.
    const QString newestKey = newest.value(u"key").toString();
    if (!newestKey.isEmpty() && now - newest.value(u"at").toInteger() <= KeptAnswers::lifetimeMs && !kept.has(newestKey))
        damaged << (exists ? QStringLiteral("the newest kept answer, of key %1, is missing: the file was emptied or cut short")
                           : QStringLiteral("the file is missing, with the newest kept answer, of key %1"))
                       .arg(newestKey);
    if (damaged.isEmpty())
        return;
    // Copied, not moved: the journal stays whole until it is written afresh.
    const QString aside = asideName(keptAnswersFile(), kept.clock().now());
    const bool copied = exists && QFile::copy(keptAnswersFile(), aside);
    if (!message->isEmpty())
        message->append(u'\n');
    message->append(QStringLiteral("%1 has damaged kept answers (%2); the damaged ones are left out%3")
                        .arg(keptAnswersFile(), damaged.join(QStringLiteral("; ")),
                             copied ? QStringLiteral(", the file is kept as ") + aside : QString()));
}

void LocalStore::apply(const QJsonObject &stored, const Fakes &fakes)
{
    fakes.devices.restore(stored.value(u"devices").toObject());
    fakes.account.data().account = stored.value(u"account").toObject();
    fakes.account.data().uploadedAvatar = QByteArray::fromBase64(stored.value(u"accountAvatar").toString().toLatin1());
    fakes.account.data().avatarUploads = stored.value(u"accountAvatarUploads").toInt();
    const QJsonObject config = stored.value(u"config").toObject();
    fakes.config.data() = {config.value(u"variants").toArray(), config.value(u"config").toObject(),
                           config.value(u"version")};
    // The figures counted from the records are not stored: they stay until counted again.
    const QJsonObject practice = stored.value(u"practice").toObject();
    FakePracticeApi::Data &figures = fakes.practice.data();
    figures.pendingBookings = practice.value(u"pendingBookings");
    figures.statistics = practice.value(u"statistics").toObject();
    for (auto [key, list] : {std::pair{u"students", &figures.students}, std::pair{u"attendances", &figures.attendances},
                             std::pair{u"payments", &figures.payments}, std::pair{u"subscriptions", &figures.subscriptions}})
        if (practice.contains(QStringView(key)))
            *list = practice.value(QStringView(key)).toArray();
    fakes.lessons.restore(stored.value(u"lessons").toObject());
    fakes.members.restore(stored.value(u"members").toObject());
    fakes.notes.restore(stored.value(u"notes").toObject());
    // Kept from before the recruiting side existed: its demo stays.
    if (stored.value(u"recruit").isObject())
        fakes.recruit.restore(stored.value(u"recruit").toObject());
    // Kept from before the bookings were stored: their demo stays.
    if (stored.value(u"studentLessons").isObject())
        fakes.studentLessons.restore(stored.value(u"studentLessons").toObject());
    if (stored.value(u"assistant").isObject())
        fakes.assistant.setNextId(stored.value(u"assistant").toObject().value(u"nextId").toInt(1));
}

void LocalStore::undo(const Fakes &fakes)
{
    // Nothing stored yet: a start that could not store refuses to serve.
    if (m_written.isEmpty())
        return;
    const QJsonObject written = stateOfRows(m_written);
    apply(written, fakes);
    // Restoring the notes and the leads empties their files: read back from the folder.
    loadMedia(fakes);
}

void LocalStore::dropMedia()
{
    QDir media(QDir(m_folder).filePath(QStringLiteral("media")));
    for (const QString &name : media.entryList(QDir::Files))
        media.remove(name);
    m_mediaWritten.clear();
}

bool LocalStore::saveMedia(const Fakes &fakes)
{
    QHash<QString, QByteArray> files = fakes.notes.files();
    files.insert(fakes.recruit.files());
    const QDir media(QDir(m_folder).filePath(QStringLiteral("media")));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (m_mediaWritten.contains(it.key()) || !isPlainName(it.key()))
            continue;
        QString error;
        if (!writeAtomically(media.filePath(it.key()), it.value(), &error)) {
            QTextStream(stderr) << "cannot write " << media.filePath(it.key()) << ": " << error << Qt::endl;
            return false;
        }
        m_mediaWritten.insert(it.key());
    }
    return true;
}

LocalStore::Saved LocalStore::save(const Fakes &fakes, const QString &baseUrl, const QString &keptKey, int parts,
                                  const RecordChanges *changes)
{
    // The files first, so the state never names one that is not there.
    if (!saveMedia(fakes))
        return Saved::failed;
    if (m_connection.isEmpty()) {
        QString error;
        if (!openDatabase(&error)) {
            QTextStream(stderr) << "cannot open " << databaseFile() << ": " << error << Qt::endl;
            return Saved::failed;
        }
    }
    QList<Record> changed;
    QList<std::pair<QString, QString>> gone;
    if (m_replaceAll || !changes || !changes->tracked() || !trackedChanges(fakes, *changes, m_written, changed, gone, m_recordsCompared)) {
        changed.clear();
        gone.clear();
        if (m_replaceAll)
            parts = allSections;
        const QJsonObject state = snapshot(fakes, baseUrl, parts);
        QList<Record> records;
        QSet<QString> families;
        for (const QString &name : partNames()) {
            if (!(parts & sectionOf(name)))
                continue;
            splitSection(name, sectionIn(state, name), records);
            for (const Split &split : splits)
                if (name == QStringView(split.part))
                    families.insert(QString::fromUtf16(split.family));
        }

        keepPositions(records, m_written);
        m_recordsCompared += records.size();
        // What differs from the rows written: the records of the parts compared, one by one.
        QHash<QString, QSet<QString>> present;
        for (Record &record : records) {
            present[record.family].insert(record.id);
            if (differs(m_written, record))
                changed.append(std::move(record));
        }
        for (const QString &name : std::as_const(families)) {
            const QHash<QString, Row> &written = m_written.value(name);
            const QSet<QString> &kept = present[name];
            for (auto it = written.cbegin(); it != written.cend(); ++it)
                if (!kept.contains(it.key()))
                    gone.append({name, it.key()});
        }
    }
    if (changed.isEmpty() && gone.isEmpty() && !m_replaceAll)
        return Saved::unchanged;
    // What the next start would not load is not stored.
    m_refusedField.clear();
    for (const Record &record : std::as_const(changed))
        if (const QString path = m_forms->mismatch(record.family, record.id, record.value); !path.isEmpty()) {
            const QString field = StoredForms::fieldOf(path);
            m_refusedField = field.isEmpty() ? record.family : field;
            return Saved::refused;
        }

    // One transaction: the rows changed, the kept answer of the change, the answers expired.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QJsonObject entry = keptKey.isEmpty() ? QJsonObject() : fakes.keptAnswers.entry(keptKey);
    const qint64 now = fakes.keptAnswers.clock().nowMs();
    QString error;
    if (!db.transaction()) {
        error = db.lastError().text();
    } else {
        QSqlQuery query(db);
        const auto run = [&query, &error](const QString &statement, const QVariantList &values = {}) {
            if (!error.isEmpty())
                return;
            query.prepare(statement);
            for (const QVariant &value : values)
                query.addBindValue(value);
            if (!query.exec())
                error = sqlError(query);
        };
        const auto keep = [&run](const QJsonObject &kept) {
            run(QStringLiteral("INSERT OR REPLACE INTO kept_answers(key, at, json) VALUES (?, ?, ?)"),
                {kept.value(u"key").toString(), kept.value(u"at").toInteger(),
                 QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact))});
        };
        if (m_replaceAll) {
            run(QStringLiteral("DELETE FROM records"));
            run(QStringLiteral("DELETE FROM kept_answers"));
            run(QStringLiteral("INSERT OR REPLACE INTO meta(name, value) VALUES ('format', ?)"), {QString::number(storeFormat)});
            // Those of an older service's journal, imported.
            for (const QJsonObject &kept : fakes.keptAnswers.entries())
                if (kept.value(u"key").toString() != keptKey)
                    keep(kept);
        }
        run(QStringLiteral("INSERT OR REPLACE INTO meta(name, value) VALUES ('baseUrl', ?)"), {baseUrl});
        if (error.isEmpty())
            query.prepare(QStringLiteral("INSERT OR REPLACE INTO records(family, id, pos, json) VALUES (?, ?, ?, ?)"));
        for (const Record &record : std::as_const(changed)) {
            if (!error.isEmpty())
                break;
            query.addBindValue(record.family);
            query.addBindValue(record.id);
            query.addBindValue(record.pos);
            query.addBindValue(QString::fromUtf8(textOf(record.value)));
            if (!query.exec())
                error = sqlError(query);
        }
        if (error.isEmpty())
            query.prepare(QStringLiteral("DELETE FROM records WHERE family = ? AND id = ?"));
        for (const auto &[family, id] : std::as_const(gone)) {
            if (!error.isEmpty())
                break;
            query.addBindValue(family);
            query.addBindValue(id);
            if (!query.exec())
                error = sqlError(query);
        }
        if (!entry.isEmpty())
            keep(entry);
        run(QStringLiteral("DELETE FROM kept_answers WHERE at < ?"), {now - KeptAnswers::lifetimeMs});
        query.finish();
        if (error.isEmpty() && !db.commit())
            error = db.lastError().text();
        if (!error.isEmpty())
            db.rollback();
    }
    if (!error.isEmpty()) {
        QTextStream(stderr) << "cannot write " << databaseFile() << ": " << error << Qt::endl;
        return Saved::failed;
    }
    m_checkpoints->committed();

    for (const Record &record : std::as_const(changed))
        m_written[record.family][record.id] = Row{record.pos, record.value};
    for (const auto &[family, id] : std::as_const(gone))
        m_written[family].remove(id);
    m_rowsWritten += changed.size() + gone.size();
    m_replaceAll = false;
    if (m_importing) {
        m_importing = false;
        for (const QString &file : {stateFile(), keptAnswersFile()}) {
            QFile::remove(file + QStringLiteral(".imported"));
            if (QFile::exists(file))
                QFile::rename(file, file + QStringLiteral(".imported"));
        }
    }
    return Saved::written;
}

void LocalStore::setCopyRoomForTesting(qint64 bytes)
{
    copyRoomForTesting = bytes;
}
