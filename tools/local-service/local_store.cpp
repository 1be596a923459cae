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

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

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
            {QStringLiteral("assistant"), QJsonObject{{QStringLiteral("nextId"), fakes.assistant.nextId()}}},
            {QStringLiteral("writeKeys"), fakes.keptAnswers.state()}};
}

LocalStore::Loaded LocalStore::load(const Fakes &fakes, const QString &baseUrl, QString *message)
{
    QFile file(stateFile());
    if (!file.exists())
        return Loaded::nothing;
    QString reason;
    QJsonObject stored;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else {
        QByteArray content = file.readAll();
        file.close();
        QJsonParseError parseError;
        QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
        const QString storedBase = document.object().value(u"baseUrl").toString();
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
    }
    if (!reason.isEmpty()) {
        const QString aside = stateFile() + QStringLiteral(".broken-")
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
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
    m_written = stored;
    return Loaded::restored;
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
    // Kept from before writes had keys: none to answer again.
    fakes.keptAnswers.restore(stored.value(u"writeKeys").toObject());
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

bool LocalStore::changed(const Fakes &fakes, const QString &baseUrl) const
{
    QJsonObject state = snapshot(fakes, baseUrl);
    QJsonObject written = m_written;
    state.remove(QStringLiteral("writeKeys"));
    written.remove(QStringLiteral("writeKeys"));
    return state != written;
}

bool LocalStore::save(const Fakes &fakes, const QString &baseUrl)
{
    // The files first, so the state never names one that is not there.
    if (!saveMedia(fakes))
        return false;
    const QJsonObject state = snapshot(fakes, baseUrl);
    if (state == m_written)
        return true;
    QString error;
    if (!writeAtomically(stateFile(), QJsonDocument(state).toJson(QJsonDocument::Indented), &error)) {
        QTextStream(stderr) << "cannot write " << stateFile() << ": " << error << Qt::endl;
        return false;
    }
    m_written = state;
    return true;
}
