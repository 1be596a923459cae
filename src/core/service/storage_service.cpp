/*
 * Keeps preferences in an INI file and the user token in a secure store, with the token also
 * cached in memory so that reads need no wait. Preference writes collect in maps shared by the
 * stores of one file, and a serial queue hands them to a worker thread in batches; reads look in
 * those maps before the file. Token changes have a queue of their own: each drops the ready
 * marker, then writes the secure store, and falls back to memory when that fails. init() must come
 * before other use, as it opens the settings and fills the cache.
 */
#include "core/service/storage_service.h"

#include "core/app/app_paths.h"
#include "core/app/frame_prefs.h"
#include "core/http/session_token.h"
#include "core/util/async_event.h"
#include "core/util/worker_thread.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <utility>

Q_LOGGING_CATEGORY(lcStorage, "kestrova.storage")

namespace {
// Values set and not on disk yet; nullopt for a key removed.
using PendingValues = QHash<QString, std::optional<QVariant>>;

// A write that did not reach the disk, told once it is known, per key: what it means for the
// key whose failure has a consequence of its own, the keys alone for the rest.
void reportUnwritten(const PendingValues &values)
{
    QStringList others;
    // An entry with a value is a save that was lost, one with nullopt a removal that was lost; for
    // the marker the two have different messages. Only keys are logged, not the values.
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        if (value.key() != FramePrefs::deviceSessionReadyMarker)
            others.append(value.key());
        else if (value.value())
            qCWarning(lcStorage).noquote() << "设备会话就绪标识保存失败，下次启动将重新确认";
        else
            qCWarning(lcStorage).noquote() << "设备会话就绪标识清理失败，将由 Token 指纹不匹配自动失效";
    }
    if (!others.isEmpty())
        qCWarning(lcStorage).noquote() << "preferences not written:" << others;
}
} // namespace

// Owned jointly by the stores of a file and the writes in progress, so a write that outlives its
// store still has its queue and maps.
struct StorageService::FileWrites {
    QString file;
    // Every write of the file, one at a time in the order asked.
    SerialQueue queue;
    // Off-thread writes asked per key and not ended yet.
    QHash<QString, int> offThread;
    // Set and not taken by a write yet, then taken by the write running: reads look here first.
    PendingValues queued;
    // Filled while the worker runs, when the file may still hold the old values.
    PendingValues writing;
    // A write of the queued values is asked, and takes them when its turn comes.
    bool writeAsked = false;
    // Whether the last write got to disk.
    bool lastWritten = true;

    static std::shared_ptr<FileWrites> of(const QString &file)
    {
        // Main thread only, like the stores.
        static QHash<QString, std::weak_ptr<FileWrites>> files;
        // The absolute path makes a relative and a full spelling of one file share a queue.
        // Symbolic links are not resolved.
        const QString path = QFileInfo(file).absoluteFilePath();
        if (std::shared_ptr<FileWrites> known = files.value(path).lock())
            return known;
        // The map holds weak pointers, so it keeps no state alive; entries whose stores are gone
        // are swept out when a new file is added.
        files.removeIf([](const auto &entry) { return entry.value().expired(); });
        auto made = std::make_shared<FileWrites>();
        made->file = file;
        files.insert(path, made);
        return made;
    }

    static void set(const std::shared_ptr<FileWrites> &writes, const QString &key,
                    std::optional<QVariant> value)
    {
        writes->queued.insert(key, std::move(value));
        // Only the first value of a batch starts a write: three keys set before the turn comes
        // make one write of three. The task is not awaited; the coroutine has its own copy of the
        // shared pointer.
        if (!std::exchange(writes->writeAsked, true))
            writeQueued(writes);
    }

    static QCoro::Task<void> writeQueued(std::shared_ptr<FileWrites> writes)
    {
        // The place in the queue is the one of the first value asked; what is set until the
        // write's turn comes goes with it.
        auto turn = co_await writes->queue.enter();
        NextTurn nextTurn;
        co_await nextTurn;
        // From here to the filling of writing nothing suspends, so a read cannot find a value in
        // neither map. The flag must be cleared as well, or values set from now on would wait for
        // a write that is never started.
        const PendingValues values = std::exchange(writes->queued, {});
        writes->writeAsked = false;
        writes->writing = values;
        // Through a QSettings of its own: the QSettings of one file share its keys, so the
        // stores' own read what this one wrote.
        auto write = [file = writes->file, values] {
            QSettings settings(file, QSettings::IniFormat);
            for (auto value = values.cbegin(); value != values.cend(); ++value) {
                if (value.value())
                    settings.setValue(value.key(), *value.value());
                else
                    settings.remove(value.key());
            }
            settings.sync();
            return settings.status() == QSettings::NoError;
        };
        bool ok = false;
        try {
            // An exception from the worker leaves ok false and counts as a failed write; it must
            // not escape, since nobody awaits this coroutine.
            ok = co_await WorkerThread::run(std::move(write));
        } catch (...) {
        }
        // Failed values are reported but not put back in the queue. The result stays in
        // lastWritten for flushed() to read.
        if (!ok)
            reportUnwritten(values);
        writes->writing.clear();
        writes->lastWritten = ok;
    }
};

QString toString(UserTokenCompareAndSetResult result)
{
    switch (result) {
    case UserTokenCompareAndSetResult::saved:
        return QStringLiteral("UserTokenCompareAndSetResult.saved");
    case UserTokenCompareAndSetResult::mismatch:
        return QStringLiteral("UserTokenCompareAndSetResult.mismatch");
    case UserTokenCompareAndSetResult::failed:
        // The failed case leaves the switch to share the last return, which also serves a value
        // outside the enum.
        break;
    }
    return QStringLiteral("UserTokenCompareAndSetResult.failed");
}

StorageService::StorageService(std::unique_ptr<SecureStore> secureStore, QString preferencesFile)
    : m_secureStore(std::move(secureStore))
    , m_preferencesFile(preferencesFile.isEmpty() ? AppPaths::preferencesFile()
                                                  : std::move(preferencesFile))
    , m_writes(FileWrites::of(m_preferencesFile))
{
}

StorageService::~StorageService() = default;

bool StorageService::isSecureKey(const QString &key)
{
    // getString(), setString() and remove() ask this to decide between the token's path and the
    // preference file.
    return key == FramePrefs::userToken;
}

QString StorageService::migrationFlagKey(const QString &key)
{
    return FramePrefs::secureStorageMigratedPrefix + key;
}

QCoro::Task<void> StorageService::init()
{
    if (m_prefs) {
        qCWarning(lcStorage) << "init called twice; the store is already open";
        co_return;
    }
    keepPreferencesPrivate();
    m_prefs = std::make_unique<QSettings>(m_preferencesFile, QSettings::IniFormat);
    // Needs m_prefs open, because it looks for a plain copy of the token through preference().
    co_await initSecureKeys();
}

// The file is made readable by its owner only before anything is written to it; QSettings
// keeps those permissions when it replaces the file.
void StorageService::keepPreferencesPrivate() const
{
    const QFileInfo info(m_preferencesFile);
    QDir().mkpath(info.absolutePath());
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QFile file(m_preferencesFile);
    // Opening with WriteOnly would empty a file that exists, so only a missing one is opened; an
    // existing one just has its permissions changed.
    if (!info.exists()) {
        if (!file.open(QIODevice::WriteOnly, ownerOnly))
            qCWarning(lcStorage).noquote() << "cannot create the preference file:" << file.errorString();
        return;
    }
    if (!file.setPermissions(ownerOnly))
        qCWarning(lcStorage).noquote() << "cannot make the preference file private:" << file.errorString();
}

QCoro::Task<void> StorageService::initSecureKeys()
{
    // Settles the token for this run. A plain copy in the preferences wins over the secure entry:
    // with "B" plain and "A" secure, "B" is written to the secure store, the plain copy is removed
    // and "B" is cached. Without a plain copy the secure entry is cached, or an empty string when
    // there is none.
    const QString key = FramePrefs::userToken;
    const QString flag = migrationFlagKey(key);
    const std::optional<QVariant> plainCopy = preference(key);
    const bool hasPlainCopy = plainCopy.has_value();
    const QString plainText = plainCopy.value_or(QVariant()).toString();

    const SecureStore::ReadResult read = co_await m_secureStore->read(key);
    if (!read.ok) {
        co_await enterFallback(key, read.error);
        // With no plain copy this is an empty string, so the run starts without a token.
        m_secureCache.insert(key, plainText);
        // A plain copy must not stay on disk; this run keeps it in memory.
        if (hasPlainCopy) {
            co_await invalidateDeviceSessionReadyMarker();
            co_await removePreference(key);
        }
        co_return;
    }

    QString value = read.value.value_or(QString());
    if (hasPlainCopy) {
        co_await invalidateDeviceSessionReadyMarker();
        // The secure write comes before the plain copy is removed, so a run that stops in between
        // still finds the token in one of the two.
        const SecureStore::WriteResult written = co_await m_secureStore->write(key, plainText);
        if (!written.ok) {
            co_await enterFallback(key, written.error);
            m_secureCache.insert(key, plainText);
            co_await removePreference(key);
            co_return;
        }
        co_await removePreference(key);
        value = plainText;
    }
    // enterFallback() removes the flag, so the first run that can read the secure store again sets
    // it here.
    if (hasPlainCopy || !getBool(flag)) {
        QVariant migrated = true;
        co_await writePreference(flag, std::move(migrated));
    }
    m_secureCache.insert(key, value);
}

QCoro::Task<void> StorageService::enterFallback(QString key, QString error)
{
    if (!m_fallback)
        qCWarning(lcStorage).noquote()
            << "secure storage is unavailable; the session is kept in memory for this run only:"
            << error;
    // Nothing here sets this back to false: from now on setSecureString() leaves the secure store
    // alone. The warning above is therefore given once per store.
    m_fallback = true;
    QString flag = migrationFlagKey(key);
    co_await removePreference(std::move(flag));
}

QCoro::Task<bool> StorageService::setSecureString(QString key, QString value)
{
    // Every path returns true: a token that can only be kept in memory still counts as set for
    // this run. Callers must hold the m_tokenChanges turn, since this method does not take it.
    if (!m_fallback) {
        const SecureStore::WriteResult written = co_await m_secureStore->write(key, value);
        if (written.ok) {
            // Must be asked before the removal: once that is queued, preference() reports the key
            // as absent even while the file still has it.
            const bool plainCopy = preference(key).has_value();
            co_await removePreference(key);
            // A plain copy must really leave the disk before the token is taken as safe.
            bool removed = true;
            if (plainCopy)
                removed = co_await flushed();
            if (removed) {
                m_secureCache.insert(key, value);
                QString flag = migrationFlagKey(key);
                QVariant migrated = true;
                co_await writePreference(std::move(flag), std::move(migrated));
                co_return true;
            }
            // The secure write worked, but the plain copy may still be on disk, so this counts as
            // a failure of the secure path too.
            QString error = QStringLiteral("the preference file cannot be changed");
            co_await enterFallback(key, std::move(error));
        } else {
            co_await enterFallback(key, written.error);
        }
    }
    m_secureCache.insert(key, value);
    co_return true;
}

QCoro::Task<bool> StorageService::store(QString key, std::optional<QVariant> value)
{
    // Waits behind an off-thread write of the same key, so that the later value is the one that
    // stays. After false the store is gone and no member may be touched.
    const bool stillHere = co_await afterOffThreadWrites(key);
    if (!stillHere)
        co_return false;
    // For a key in flight preference() answers with a value that is not on disk yet, so being
    // equal to it proves nothing and the value is queued again.
    const bool inFlight = m_writes->queued.contains(key) || m_writes->writing.contains(key);
    // Nothing to write: a key absent stays absent, a value stays as it is on disk.
    if (!inFlight && preference(key) == value)
        co_return true;
    FileWrites::set(m_writes, key, std::move(value));
    // True means the change was accepted, not that it is on disk; a write that fails later is only
    // logged.
    co_return true;
}

QCoro::Task<bool> StorageService::flushed()
{
    const std::shared_ptr<FileWrites> writes = m_writes;
    // The turn comes after the writes already in the queue, so lastWritten then tells how the
    // latest batch ended. It starts as true, which is the answer when no batch has run.
    auto turn = co_await writes->queue.enter();
    co_return writes->lastWritten;
}

QCoro::Task<bool> StorageService::writePreference(QString key, QVariant value)
{
    std::optional<QVariant> set = std::move(value);
    co_return co_await store(std::move(key), std::move(set));
}

QCoro::Task<bool> StorageService::removePreference(QString key)
{
    // An empty optional stands for removal all the way to the worker, which then calls remove()
    // instead of setValue().
    std::optional<QVariant> removed;
    co_return co_await store(std::move(key), std::move(removed));
}

std::optional<QVariant> StorageService::preference(const QString &key) const
{
    // The queued map goes first because it is newer: while 1 is being written and 2 has been set,
    // the answer is 2. A found nullopt is a removal on its way and is returned as absent, without
    // asking the file.
    for (const PendingValues *values : {&m_writes->queued, &m_writes->writing}) {
        const auto found = values->constFind(key);
        if (found != values->cend())
            return found.value();
    }
    if (!m_prefs->contains(key))
        return std::nullopt;
    return m_prefs->value(key);
}

QString StorageService::getString(const QString &key, const QString &defaultValue) const
{
    if (isSecureKey(key)) {
        const QString cached = m_secureCache.value(key);
        // An empty token counts as no token and gives the default. For other keys a stored empty
        // string is returned as it is.
        return cached.isEmpty() ? defaultValue : cached;
    }
    const std::optional<QVariant> value = preference(key);
    return value ? value->toString() : defaultValue;
}

QCoro::Task<bool> StorageService::setString(QString key, QString value)
{
    if (isSecureKey(key))
        co_return co_await writeToken(std::move(value));
    QVariant text = std::move(value);
    co_return co_await writePreference(std::move(key), std::move(text));
}

QCoro::Task<bool> StorageService::setStringOffThread(QString key, std::function<QString()> makeValue)
{
    // Nothing of this store is used after the wait: it may be gone by then (a sign-in's new
    // store, a test's next one), and the write still goes to the file it was asked for.
    const std::shared_ptr<FileWrites> writes = m_writes;
    QString file = m_preferencesFile;
    // Counted before the wait, so that store() and getStringWhenWritten() know at once that this
    // key has a write to wait for.
    ++writes->offThread[key];
    auto turn = co_await writes->queue.enter();
    auto write = [file = std::move(file), key, makeValue = std::move(makeValue)] {
        QSettings settings(file, QSettings::IniFormat);
        // makeValue runs on the worker thread, so it must not touch anything that belongs to the
        // main thread. If it throws, nothing is set and the answer is false.
        settings.setValue(key, makeValue());
        settings.sync();
        return settings.status() == QSettings::NoError;
    };
    bool written = false;
    try {
        written = co_await WorkerThread::run(std::move(write));
    } catch (...) {
        qCWarning(lcStorage).noquote() << "cannot write" << key;
    }
    // A count, because two writes of one key can overlap: when the first ends, 2 becomes 1 and the
    // key stays. At zero the entry must go, since afterOffThreadWrites() only asks whether the key
    // is there.
    if (--writes->offThread[key] <= 0)
        writes->offThread.remove(key);
    co_return written;
}

QCoro::Task<QString> StorageService::getStringWhenWritten(QString key)
{
    const bool stillHere = co_await afterOffThreadWrites(key);
    if (!stillHere)
        co_return QString();
    co_return getString(key);
}

QCoro::Task<bool> StorageService::afterOffThreadWrites(const QString &key)
{
    if (!m_writes->offThread.contains(key))
        co_return true;
    const std::weak_ptr<const char> alive = m_lifetime;
    // Taking a turn puts the caller behind the writes already queued. The turn ends with this
    // method, so the caller goes on without holding the queue.
    auto turn = co_await m_writes->queue.enter();
    // False when this store went meanwhile.
    co_return !alive.expired();
}

QCoro::Task<bool> StorageService::writeToken(QString value)
{
    auto turn = co_await m_tokenChanges.enter();
    // An empty value is let through because it clears the token. A malformed one is refused before
    // the marker or the old token is touched.
    if (!value.isEmpty() && !SessionToken::isWellFormed(value))
        co_return false;
    co_await invalidateDeviceSessionReadyMarker();
    co_return co_await setSecureString(FramePrefs::userToken, std::move(value));
}

bool StorageService::getBool(const QString &key, bool defaultValue) const
{
    // Text from the file reads as false when it is empty, "0" or "false", and as true otherwise;
    // the default serves only an absent key.
    return preference(key).value_or(QVariant(defaultValue)).toBool();
}

QCoro::Task<bool> StorageService::setBool(QString key, bool value)
{
    QVariant stored = value;
    co_return co_await writePreference(std::move(key), std::move(stored));
}

qint64 StorageService::getInt(const QString &key, qint64 defaultValue) const
{
    bool ok = false;
    // An absent key gives an invalid QVariant, which fails to convert just as text like "abc"
    // does, so both end in the default.
    const qint64 value = preference(key).value_or(QVariant()).toLongLong(&ok);
    return ok ? value : defaultValue;
}

QCoro::Task<bool> StorageService::setInt(QString key, qint64 value)
{
    QVariant stored = value;
    co_return co_await writePreference(std::move(key), std::move(stored));
}

double StorageService::getDouble(const QString &key, double defaultValue) const
{
    bool ok = false;
    const double value = preference(key).value_or(QVariant()).toDouble(&ok);
    return ok ? value : defaultValue;
}

QCoro::Task<bool> StorageService::setDouble(QString key, double value)
{
    QVariant stored = value;
    co_return co_await writePreference(std::move(key), std::move(stored));
}

bool StorageService::containsKey(const QString &key) const
{
    return preference(key).has_value();
}

QCoro::Task<bool> StorageService::remove(QString key)
{
    if (isSecureKey(key))
        co_return co_await writeToken(QString());
    co_return co_await removePreference(std::move(key));
}

QCoro::Task<bool> StorageService::setReadyUserToken(QString deviceId, QString token)
{
    auto turn = co_await m_tokenChanges.enter();
    if (deviceId.isEmpty() || !SessionToken::isWellFormed(token))
        co_return false;
    // The old marker goes first and the new one is saved last, so a marker for the new token is
    // asked for only after that token has been set. setString() is not used here, as it would
    // queue for the turn this call already holds.
    co_await invalidateDeviceSessionReadyMarker();
    if (!co_await setSecureString(FramePrefs::userToken, token))
        co_return false;
    QString marker = buildDeviceSessionReadyMarker(deviceId, token);
    co_await saveDeviceSessionReadyMarker(std::move(marker));
    co_return true;
}

QCoro::Task<UserTokenCompareAndSetResult>
StorageService::compareAndSetReadyUserToken(QString deviceId, QString expectedToken,
                                            QString newToken)
{
    auto turn = co_await m_tokenChanges.enter();
    // Compared only once the turn is held: if two callers both expect "A", the first saves its
    // token and the second gets mismatch. An empty expected token never matches, and a mismatch is
    // answered before the new token is checked.
    if (expectedToken.isEmpty() || expectedToken != getString(FramePrefs::userToken))
        co_return UserTokenCompareAndSetResult::mismatch;
    if (!SessionToken::isWellFormed(newToken) || deviceId.isEmpty())
        co_return UserTokenCompareAndSetResult::failed;
    co_await invalidateDeviceSessionReadyMarker();
    if (!co_await setSecureString(FramePrefs::userToken, newToken))
        co_return UserTokenCompareAndSetResult::failed;
    QString marker = buildDeviceSessionReadyMarker(deviceId, newToken);
    co_await saveDeviceSessionReadyMarker(std::move(marker));
    co_return UserTokenCompareAndSetResult::saved;
}

QCoro::Task<bool> StorageService::clearUserTokenIfCurrent(QString token)
{
    auto turn = co_await m_tokenChanges.enter();
    // A late request to clear an old token leaves a newer one in place and answers false.
    if (token.isEmpty() || token != getString(FramePrefs::userToken))
        co_return false;
    co_await invalidateDeviceSessionReadyMarker();
    co_return co_await setSecureString(FramePrefs::userToken, QString());
}

bool StorageService::isDeviceSessionReady(const QString &deviceId, const QString &token) const
{
    if (deviceId.isEmpty() || token.isEmpty())
        return false;
    // The marker is built anew and compared as a whole, so another device or another token makes
    // it not ready. An absent marker reads as an empty string, which never equals a built one.
    return getString(FramePrefs::deviceSessionReadyMarker)
           == buildDeviceSessionReadyMarker(deviceId, token);
}

QString StorageService::buildDeviceSessionReadyMarker(const QString &deviceId, const QString &token)
{
    const QByteArray digest =
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
    // For device "dev7" this gives "1:dev7:" and 64 hex digits. The preference file thus holds a
    // digest of the token, not the token.
    return QStringLiteral("1:") + deviceId + QLatin1Char(':') + QString::fromLatin1(digest);
}

// Not waited for on disk: a marker left behind names another token's fingerprint and is ignored.
QCoro::Task<void> StorageService::invalidateDeviceSessionReadyMarker()
{
    QString key = FramePrefs::deviceSessionReadyMarker;
    co_await removePreference(std::move(key));
}

QCoro::Task<void> StorageService::saveDeviceSessionReadyMarker(QString marker)
{
    QString key = FramePrefs::deviceSessionReadyMarker;
    QVariant value = std::move(marker);
    co_await writePreference(std::move(key), std::move(value));
}
