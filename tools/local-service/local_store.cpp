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
#include "kept_answers.h"
#include "local_id_migration.h"

#include "core/app/clock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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

enum class StoredKind { object, array, plain };

StoredKind storedKindOf(const QJsonValue &value)
{
    return value.isObject() ? StoredKind::object : value.isArray() ? StoredKind::array : StoredKind::plain;
}

// Where a stored value is of another kind (object, list or plain value) than the service writes
// there, checked against a state it wrote: empty when none. Plain values are read leniently,
// so only the kinds count; a null stands for any.
QString storedKindMismatch(const QJsonValue &written, const QJsonValue &stored, const QString &at)
{
    if (written.isNull() || written.isUndefined() || stored.isNull())
        return {};
    if (storedKindOf(written) != storedKindOf(stored))
        return at;
    if (written.isObject()) {
        const QJsonObject writtenObject = written.toObject();
        const QJsonObject storedObject = stored.toObject();
        for (auto it = storedObject.begin(); it != storedObject.end(); ++it) {
            const QString inner = at.isEmpty() ? it.key() : at + QLatin1Char('.') + it.key();
            if (QString found = storedKindMismatch(writtenObject.value(it.key()), it.value(), inner); !found.isEmpty())
                return found;
        }
    } else if (written.isArray() && !written.toArray().isEmpty()) {
        // A list's entries all have the first written entry's form.
        const QJsonValue pattern = written.toArray().first();
        const QJsonArray storedArray = stored.toArray();
        for (qsizetype index = 0; index < storedArray.size(); ++index)
            if (QString found = storedKindMismatch(pattern, storedArray.at(index), QStringLiteral("%1[%2]").arg(at).arg(index));
                !found.isEmpty())
                return found;
    }
    return {};
}

// A kept answer dated this far ahead of the clock is taken for one from a clock set back since.
constexpr qint64 keptClockGraceMs = 60 * 1000;

// What state.json names of the newest kept answer.
QJsonObject keptNewestOf(const QJsonObject &entry)
{
    return {{QStringLiteral("key"), entry.value(u"key")}, {QStringLiteral("at"), entry.value(u"at")}};
}

QString asideName(const QString &path)
{
    return path + QStringLiteral(".broken-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

bool writeAtomically(const QString &path, const QByteArray &content, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}
} // namespace

QString LocalStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

LocalStore::LocalStore(QString folder)
    : m_folder(std::move(folder))
{
}

LocalStore::~LocalStore() = default;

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
    if (m_lock->error() == QLockFile::LockFailedError) {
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

QJsonObject LocalStore::snapshot(const Fakes &fakes, const QString &baseUrl) const
{
    const FakeConfigApi::Data &config = fakes.config.data();
    const FakePracticeApi::Data &practice = fakes.practice.data();
    return {{QStringLiteral("format"), storeFormat},
            {QStringLiteral("baseUrl"), baseUrl},
            {QStringLiteral("devices"), fakes.devices.state()},
            {QStringLiteral("account"), fakes.account.data().account},
            {QStringLiteral("accountAvatar"), QString::fromLatin1(fakes.account.data().uploadedAvatar.toBase64())},
            {QStringLiteral("accountAvatarUploads"), fakes.account.data().avatarUploads},
            {QStringLiteral("config"), QJsonObject{{QStringLiteral("variants"), config.variants},
                                                   {QStringLiteral("config"), config.config},
                                                   {QStringLiteral("version"), config.version}}},
            {QStringLiteral("practice"), QJsonObject{{QStringLiteral("students"), practice.students},
                                                     {QStringLiteral("pendingBookings"), practice.pendingBookings},
                                                     {QStringLiteral("statistics"), practice.statistics},
                                                     {QStringLiteral("attendances"), practice.attendances},
                                                     {QStringLiteral("payments"), practice.payments},
                                                     {QStringLiteral("subscriptions"), practice.subscriptions}}},
            {QStringLiteral("lessons"), fakes.lessons.state()},
            {QStringLiteral("members"), fakes.members.state()},
            {QStringLiteral("notes"), fakes.notes.state()},
            {QStringLiteral("recruit"), fakes.recruit.state()},
            {QStringLiteral("studentLessons"), fakes.studentLessons.state()},
            // Drafts lapse with the process; their ids do not come again.
            {QStringLiteral("assistant"), QJsonObject{{QStringLiteral("nextId"), fakes.assistant.nextId()}}}};
}

LocalStore::Loaded LocalStore::load(const Fakes &fakes, const QString &baseUrl, QString *message)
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
        else if (!document.isObject() || stored.value(u"format").toInt() != storeFormat)
            reason = QStringLiteral("not a state of this service's format %1").arg(storeFormat);
        for (const QString &section : objectSections())
            if (reason.isEmpty() && !stored.value(section).isObject())
                reason = QStringLiteral("the part \"%1\" is missing").arg(section);
        // The fakes still hold the data they were built with, which is of the written form.
        if (const QString wrong = reason.isEmpty() ? storedKindMismatch(snapshot(fakes, baseUrl), stored, {}) : QString();
            !wrong.isEmpty())
            reason = QStringLiteral("\"%1\" holds a value of the wrong type").arg(wrong);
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
        const QString aside = asideName(stateFile());
        if (!QFile::rename(stateFile(), aside)) {
            *message = QStringLiteral("%1 cannot be read (%2), nor moved aside").arg(stateFile(), reason);
            return Loaded::refused;
        }
        *message = QStringLiteral("%1 cannot be read (%2); it is kept as %3").arg(stateFile(), reason, aside);
        return Loaded::broken;
    }

    // An older service's text ids become the numbers the service gives now.
    LocalIdMigration::apply(stored);
    apply(stored, fakes);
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
    m_saves = stored.value(u"saves").toInteger();
    stored.remove(QStringLiteral("saves"));
    m_keptNewestWritten = stored.take(u"keptNewest").toObject();
    // Still holding "writeKeys", it differs from what is saved next: the first save leaves them out.
    m_written = stored;
    loadKeptAnswers(fakes.keptAnswers, storedBase, baseUrl, m_keptNewestWritten, message);
    // What was lost is named no more, so the next start finds the journal whole.
    const QList<QJsonObject> kept = fakes.keptAnswers.entries();
    m_keptNewest = kept.isEmpty() ? QJsonObject() : keptNewestOf(kept.last());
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
        } else if (save.toInteger() > m_saves) {
            // Appended for a save that never landed, its change not stored either: only the
            // last line, of the very next save, can be one.
            if (index == last && save.toInteger() == m_saves + 1)
                continue;
            problem = QStringLiteral("of save %1, after the stored state's %2").arg(save.toInteger()).arg(m_saves);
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
    const QString aside = asideName(keptAnswersFile());
    QFile::remove(aside);
    const bool copied = exists && QFile::copy(keptAnswersFile(), aside);
    if (!message->isEmpty())
        message->append(u'\n');
    message->append(QStringLiteral("%1 has damaged kept answers (%2); the damaged ones are left out%3")
                        .arg(keptAnswersFile(), damaged.join(QStringLiteral("; ")),
                             copied ? QStringLiteral(", the file is kept as ") + aside : QString()));
}

bool LocalStore::appendKept(const QJsonObject &entry)
{
    QFile file(keptAnswersFile());
    const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(line) == line.size() && file.flush();
#ifdef Q_OS_UNIX
    // On disk before the state that names its save.
    written = written && ::fsync(file.handle()) == 0;
#endif
    m_keptEnd = file.size();
    if (!written)
        QTextStream(stderr) << "cannot write " << keptAnswersFile() << ": " << file.errorString() << Qt::endl;
    return written;
}

bool LocalStore::trimKeptAnswers()
{
    if (m_keptEnd == m_keptCommitted)
        return true;
    QFile file(keptAnswersFile());
    if (!file.resize(m_keptCommitted)) {
        QTextStream(stderr) << "cannot cut back " << keptAnswersFile() << ": " << file.errorString() << Qt::endl;
        return false;
    }
    m_keptEnd = m_keptCommitted;
    return true;
}

bool LocalStore::compactKeptAnswers(const KeptAnswers &kept, const QString &except)
{
    QByteArray content;
    std::optional<qint64> oldest;
    for (QJsonObject entry : kept.entries()) {
        if (entry.value(u"key").toString() == except)
            continue;
        if (!oldest)
            oldest = entry.value(u"at").toInteger();
        entry.insert(QStringLiteral("save"), m_saves);
        content += QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    }
    QString error;
    if (!writeAtomically(keptAnswersFile(), content, &error)) {
        QTextStream(stderr) << "cannot write " << keptAnswersFile() << ": " << error << Qt::endl;
        return false;
    }
    m_keptCommitted = m_keptEnd = content.size();
    m_keptWritten = true;
    m_keptOldestMs = oldest;
    m_keptCompactedMs = kept.clock().nowMs();
    return true;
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
    const QJsonObject practice = stored.value(u"practice").toObject();
    fakes.practice.data() = {practice.value(u"students").toArray(), practice.value(u"pendingBookings"),
                             practice.value(u"statistics").toObject(), practice.value(u"attendances").toArray(),
                             practice.value(u"payments").toArray(), practice.value(u"subscriptions").toArray()};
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
    apply(m_written, fakes);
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

LocalStore::Saved LocalStore::save(const Fakes &fakes, const QString &baseUrl, const QString &keptKey)
{
    // The files first, so the state never names one that is not there.
    if (!saveMedia(fakes))
        return Saved::failed;
    // Written afresh once a start, before the state: what load dropped is gone from disk then.
    if (!m_keptWritten && !compactKeptAnswers(fakes.keptAnswers, keptKey))
        return Saved::failed;
    const QJsonObject state = snapshot(fakes, baseUrl);
    Saved saved = Saved::unchanged;
    if (state != m_written || m_keptNewest != m_keptNewestWritten) {
        // What a failed save appended goes first, else this save would name it.
        if (!trimKeptAnswers())
            return Saved::failed;
        const qint64 saves = m_saves + 1;
        QJsonObject entry = keptKey.isEmpty() ? QJsonObject() : fakes.keptAnswers.entry(keptKey);
        if (!entry.isEmpty()) {
            entry.insert(QStringLiteral("save"), saves);
            if (!appendKept(entry)) {
                trimKeptAnswers();
                return Saved::failed;
            }
        }
        QJsonObject written = state;
        written.insert(QStringLiteral("saves"), saves);
        const QJsonObject newest = entry.isEmpty() ? m_keptNewest : keptNewestOf(entry);
        if (!newest.isEmpty())
            written.insert(QStringLiteral("keptNewest"), newest);
        QString error;
        if (!writeAtomically(stateFile(), QJsonDocument(written).toJson(QJsonDocument::Compact), &error)) {
            QTextStream(stderr) << "cannot write " << stateFile() << ": " << error << Qt::endl;
            trimKeptAnswers();
            return Saved::failed;
        }
        m_saves = saves;
        m_keptCommitted = m_keptEnd;
        m_keptNewest = m_keptNewestWritten = newest;
        if (!entry.isEmpty() && !m_keptOldestMs)
            m_keptOldestMs = entry.value(u"at").toInteger();
        m_written = state;
        saved = Saved::written;
    }
    // Expired answers leave the disk too, in one pass for all that expired within the hour.
    const qint64 now = fakes.keptAnswers.clock().nowMs();
    if (m_keptOldestMs && now - *m_keptOldestMs > KeptAnswers::lifetimeMs && now - m_keptCompactedMs >= compactEveryMs)
        compactKeptAnswers(fakes.keptAnswers);
    return saved;
}
