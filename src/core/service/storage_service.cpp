#include "core/service/storage_service.h"

#include "core/app/app_paths.h"
#include "core/app/frame_prefs.h"
#include "core/http/session_token.h"
#include "core/util/worker_thread.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcStorage, "kestrova.storage")

QString toString(UserTokenCompareAndSetResult result)
{
    switch (result) {
    case UserTokenCompareAndSetResult::saved:
        return QStringLiteral("UserTokenCompareAndSetResult.saved");
    case UserTokenCompareAndSetResult::mismatch:
        return QStringLiteral("UserTokenCompareAndSetResult.mismatch");
    case UserTokenCompareAndSetResult::failed:
        break;
    }
    return QStringLiteral("UserTokenCompareAndSetResult.failed");
}

StorageService::StorageService(std::unique_ptr<SecureStore> secureStore, QString preferencesFile)
    : m_secureStore(std::move(secureStore))
    , m_preferencesFile(preferencesFile.isEmpty() ? AppPaths::preferencesFile()
                                                  : std::move(preferencesFile))
{
}

StorageService::~StorageService() = default;

bool StorageService::isSecureKey(const QString &key)
{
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
    const QString key = FramePrefs::userToken;
    const QString flag = migrationFlagKey(key);
    const bool hasPlainCopy = m_prefs->contains(key);
    const QString plainText = m_prefs->value(key).toString();

    const SecureStore::ReadResult read = co_await m_secureStore->read(key);
    if (!read.ok) {
        enterFallback(key, read.error);
        m_secureCache.insert(key, plainText);
        // A plain copy must not stay on disk; this run keeps it in memory.
        if (hasPlainCopy) {
            invalidateDeviceSessionReadyMarker();
            removePreference(key);
        }
        co_return;
    }

    QString value = read.value.value_or(QString());
    if (hasPlainCopy) {
        invalidateDeviceSessionReadyMarker();
        const SecureStore::WriteResult written = co_await m_secureStore->write(key, plainText);
        if (!written.ok) {
            enterFallback(key, written.error);
            m_secureCache.insert(key, plainText);
            removePreference(key);
            co_return;
        }
        removePreference(key);
        value = plainText;
    }
    if (hasPlainCopy || !m_prefs->value(flag, false).toBool())
        writePreference(flag, true);
    m_secureCache.insert(key, value);
}

void StorageService::enterFallback(const QString &key, const QString &error)
{
    if (!m_fallback)
        qCWarning(lcStorage).noquote()
            << "secure storage is unavailable; the session is kept in memory for this run only:"
            << error;
    m_fallback = true;
    removePreference(migrationFlagKey(key));
}

QCoro::Task<bool> StorageService::setSecureString(QString key, QString value)
{
    if (!m_fallback) {
        const SecureStore::WriteResult written = co_await m_secureStore->write(key, value);
        if (written.ok) {
            removePreference(key);
            if (!m_prefs->contains(key)) {
                writePreference(migrationFlagKey(key), true);
                m_secureCache.insert(key, value);
                co_return true;
            }
            enterFallback(key, QStringLiteral("the preference file cannot be changed"));
        } else {
            enterFallback(key, written.error);
        }
    }
    m_secureCache.insert(key, value);
    co_return true;
}

bool StorageService::writePreference(const QString &key, const QVariant &value)
{
    m_prefs->setValue(key, value);
    m_prefs->sync();
    return m_prefs->status() == QSettings::NoError;
}

bool StorageService::removePreference(const QString &key)
{
    m_prefs->remove(key);
    m_prefs->sync();
    return m_prefs->status() == QSettings::NoError && !m_prefs->contains(key);
}

QString StorageService::getString(const QString &key, const QString &defaultValue) const
{
    if (isSecureKey(key)) {
        const QString cached = m_secureCache.value(key);
        return cached.isEmpty() ? defaultValue : cached;
    }
    if (!m_prefs->contains(key))
        return defaultValue;
    return m_prefs->value(key).toString();
}

QCoro::Task<bool> StorageService::setString(QString key, QString value)
{
    if (isSecureKey(key))
        co_return co_await writeToken(std::move(value));
    const bool stillHere = co_await afterOffThreadWrites(key);
    if (!stillHere)
        co_return false;
    co_return writePreference(key, value);
}

QCoro::Task<bool> StorageService::setStringOffThread(QString key, std::function<QString()> makeValue)
{
    // Nothing of this store is used after the wait: it may be gone by then (a sign-in's new
    // store, a test's next one), and the write still goes to the file it was asked for.
    const std::shared_ptr<OffThreadWrites> writes = m_offThread;
    QString file = m_preferencesFile;
    ++writes->pending[key];
    auto turn = co_await writes->queue.enter();
    auto write = [file = std::move(file), key, makeValue = std::move(makeValue)] {
        QSettings settings(file, QSettings::IniFormat);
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
    if (--writes->pending[key] <= 0)
        writes->pending.remove(key);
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
    if (!m_offThread->pending.contains(key))
        co_return true;
    const std::weak_ptr<const char> alive = m_lifetime;
    auto turn = co_await m_offThread->queue.enter();
    // False when this store went meanwhile.
    co_return !alive.expired();
}

QCoro::Task<bool> StorageService::writeToken(QString value)
{
    auto turn = co_await m_tokenChanges.enter();
    if (!value.isEmpty() && !SessionToken::isWellFormed(value))
        co_return false;
    invalidateDeviceSessionReadyMarker();
    co_return co_await setSecureString(FramePrefs::userToken, std::move(value));
}

bool StorageService::getBool(const QString &key, bool defaultValue) const
{
    return m_prefs->value(key, defaultValue).toBool();
}

QCoro::Task<bool> StorageService::setBool(QString key, bool value)
{
    co_return writePreference(key, value);
}

qint64 StorageService::getInt(const QString &key, qint64 defaultValue) const
{
    bool ok = false;
    const qint64 value = m_prefs->value(key).toLongLong(&ok);
    return ok ? value : defaultValue;
}

QCoro::Task<bool> StorageService::setInt(QString key, qint64 value)
{
    co_return writePreference(key, value);
}

double StorageService::getDouble(const QString &key, double defaultValue) const
{
    bool ok = false;
    const double value = m_prefs->value(key).toDouble(&ok);
    return ok ? value : defaultValue;
}

QCoro::Task<bool> StorageService::setDouble(QString key, double value)
{
    co_return writePreference(key, value);
}

bool StorageService::containsKey(const QString &key) const
{
    return m_prefs->contains(key);
}

QCoro::Task<bool> StorageService::remove(QString key)
{
    if (isSecureKey(key))
        co_return co_await writeToken(QString());
    const bool stillHere = co_await afterOffThreadWrites(key);
    if (!stillHere)
        co_return false;
    co_return removePreference(key);
}

QCoro::Task<bool> StorageService::setReadyUserToken(QString deviceId, QString token)
{
    auto turn = co_await m_tokenChanges.enter();
    if (deviceId.isEmpty() || !SessionToken::isWellFormed(token))
        co_return false;
    invalidateDeviceSessionReadyMarker();
    if (!co_await setSecureString(FramePrefs::userToken, token))
        co_return false;
    saveDeviceSessionReadyMarker(buildDeviceSessionReadyMarker(deviceId, token));
    co_return true;
}

QCoro::Task<UserTokenCompareAndSetResult>
StorageService::compareAndSetReadyUserToken(QString deviceId, QString expectedToken,
                                            QString newToken)
{
    auto turn = co_await m_tokenChanges.enter();
    if (expectedToken.isEmpty() || expectedToken != getString(FramePrefs::userToken))
        co_return UserTokenCompareAndSetResult::mismatch;
    if (!SessionToken::isWellFormed(newToken) || deviceId.isEmpty())
        co_return UserTokenCompareAndSetResult::failed;
    invalidateDeviceSessionReadyMarker();
    if (!co_await setSecureString(FramePrefs::userToken, newToken))
        co_return UserTokenCompareAndSetResult::failed;
    saveDeviceSessionReadyMarker(buildDeviceSessionReadyMarker(deviceId, newToken));
    co_return UserTokenCompareAndSetResult::saved;
}

QCoro::Task<bool> StorageService::clearUserTokenIfCurrent(QString token)
{
    auto turn = co_await m_tokenChanges.enter();
    if (token.isEmpty() || token != getString(FramePrefs::userToken))
        co_return false;
    invalidateDeviceSessionReadyMarker();
    co_return co_await setSecureString(FramePrefs::userToken, QString());
}

bool StorageService::isDeviceSessionReady(const QString &deviceId, const QString &token) const
{
    if (deviceId.isEmpty() || token.isEmpty())
        return false;
    return m_prefs->value(FramePrefs::deviceSessionReadyMarker).toString()
           == buildDeviceSessionReadyMarker(deviceId, token);
}

QString StorageService::buildDeviceSessionReadyMarker(const QString &deviceId, const QString &token)
{
    const QByteArray digest =
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("1:") + deviceId + QLatin1Char(':') + QString::fromLatin1(digest);
}

void StorageService::invalidateDeviceSessionReadyMarker()
{
    if (!removePreference(FramePrefs::deviceSessionReadyMarker))
        qCWarning(lcStorage).noquote() << "设备会话就绪标识清理失败，将由 Token 指纹不匹配自动失效";
}

void StorageService::saveDeviceSessionReadyMarker(const QString &marker)
{
    if (!writePreference(FramePrefs::deviceSessionReadyMarker, marker))
        qCWarning(lcStorage).noquote() << "设备会话就绪标识保存失败，下次启动将重新确认";
}
