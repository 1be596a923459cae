#pragma once

#include "core/service/secure_store.h"
#include "core/util/async_event.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

enum class UserTokenCompareAndSetResult { saved, mismatch, failed };
QString toString(UserTokenCompareAndSetResult result);

// The one key-value store: preferences on disk, the session token in the secure store.
// When the secure store fails, the token lives in memory for the rest of the run and is
// never written to the preference file.
// A preference write never waits for the disk (a flushed write may wait seconds for a busy one):
// a value set reads back at once from every store of the file, and the values set in one turn of
// the event loop are written together on a worker thread. Every write of one file, whichever
// store asked it, goes one at a time in the order asked; what is still to be written when the
// application quits is written by its shutdown (AppShutdown::finish).
class StorageService {
public:
    explicit StorageService(std::unique_ptr<SecureStore> secureStore, QString preferencesFile = {});
    ~StorageService();

    QCoro::Task<void> init();

    QString getString(const QString &key, const QString &defaultValue = {}) const;
    QCoro::Task<bool> setString(QString key, QString value);
    // For a value of hundreds of kilobytes (a long chat): it is made and written on a worker
    // thread through a QSettings of its own on the same file (the QSettings of one file share
    // its keys), so the window waits for neither. Such writes go one at a time in the order
    // asked; a setString, remove or getStringWhenWritten of the key waits for those before it.
    QCoro::Task<bool> setStringOffThread(QString key, std::function<QString()> makeValue);
    QCoro::Task<QString> getStringWhenWritten(QString key);
    bool getBool(const QString &key, bool defaultValue = false) const;
    QCoro::Task<bool> setBool(QString key, bool value);
    qint64 getInt(const QString &key, qint64 defaultValue = 0) const;
    QCoro::Task<bool> setInt(QString key, qint64 value);
    double getDouble(const QString &key, double defaultValue) const;
    QCoro::Task<bool> setDouble(QString key, double value);
    // Asks the preferences only: false for the token once it lives in the secure store.
    bool containsKey(const QString &key) const;
    QCoro::Task<bool> remove(QString key);
    // Ends when every value set so far is on disk: whether the last write got there. For a value
    // that must outlive a crash, and for tests that read the file.
    QCoro::Task<bool> flushed();

    QCoro::Task<bool> setReadyUserToken(QString deviceId, QString token);
    QCoro::Task<UserTokenCompareAndSetResult> compareAndSetReadyUserToken(QString deviceId,
                                                                          QString expectedToken,
                                                                          QString newToken);
    QCoro::Task<bool> clearUserTokenIfCurrent(QString token);
    bool isDeviceSessionReady(const QString &deviceId, const QString &token) const;

    bool isUsingSecureStore() const { return !m_fallback; }
    static QString buildDeviceSessionReadyMarker(const QString &deviceId, const QString &token);

private:
    static bool isSecureKey(const QString &key);
    static QString migrationFlagKey(const QString &key);

    QCoro::Task<void> initSecureKeys();
    void keepPreferencesPrivate() const;
    QCoro::Task<bool> setSecureString(QString key, QString value);
    QCoro::Task<void> enterFallback(QString key, QString error);
    QCoro::Task<bool> writeToken(QString value);
    // Sets the value (nullopt removes the key) for the reads at once and writes it with the
    // others of this turn.
    QCoro::Task<bool> store(QString key, std::optional<QVariant> value);
    QCoro::Task<bool> writePreference(QString key, QVariant value);
    QCoro::Task<bool> removePreference(QString key);
    std::optional<QVariant> preference(const QString &key) const;
    QCoro::Task<void> invalidateDeviceSessionReadyMarker();
    QCoro::Task<void> saveDeviceSessionReadyMarker(QString marker);

    std::unique_ptr<SecureStore> m_secureStore;
    QString m_preferencesFile;
    std::unique_ptr<QSettings> m_prefs;
    QHash<QString, QString> m_secureCache;
    bool m_fallback = false;
    SerialQueue m_tokenChanges;
    // The writes of one file, shared by every store of that file and by the writes in flight,
    // which may end after the store that asked them is gone.
    struct FileWrites;
    std::shared_ptr<FileWrites> m_writes;
    // Held by this store alone: a coroutine that waited sees through it whether the store is gone.
    std::shared_ptr<const char> m_lifetime = std::make_shared<const char>('\0');
    // Waits for the off-thread writes of the key asked before; false when this store went
    // meanwhile, and nothing of it may be used then.
    QCoro::Task<bool> afterOffThreadWrites(const QString &key);
};
