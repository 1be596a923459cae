#pragma once

#include "core/service/secure_store.h"
#include "core/util/async_event.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QSettings;

enum class UserTokenCompareAndSetResult { saved, mismatch, failed };
QString toString(UserTokenCompareAndSetResult result);

// The one key-value store: preferences on disk, the session token in the secure store.
// When the secure store fails, the token lives in memory for the rest of the run and is
// never written to the preference file.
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
    void enterFallback(const QString &key, const QString &error);
    QCoro::Task<bool> writeToken(QString value);
    bool writePreference(const QString &key, const QVariant &value);
    bool removePreference(const QString &key);
    void invalidateDeviceSessionReadyMarker();
    void saveDeviceSessionReadyMarker(const QString &marker);

    std::unique_ptr<SecureStore> m_secureStore;
    QString m_preferencesFile;
    std::unique_ptr<QSettings> m_prefs;
    QHash<QString, QString> m_secureCache;
    bool m_fallback = false;
    SerialQueue m_tokenChanges;
    // Shared with the writes in flight, which may end after this store is replaced.
    struct OffThreadWrites {
        SerialQueue queue;
        QHash<QString, int> pending;
    };
    std::shared_ptr<OffThreadWrites> m_offThread = std::make_shared<OffThreadWrites>();
    // Held by this store alone: a coroutine that waited sees through it whether the store is gone.
    std::shared_ptr<const char> m_lifetime = std::make_shared<const char>('\0');
    // Waits for the off-thread writes of the key asked before; false when this store went
    // meanwhile, and nothing of it may be used then.
    QCoro::Task<bool> afterOffThreadWrites(const QString &key);
};
