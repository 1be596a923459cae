#include "test_env.h"

#include "core/app/service_locator.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_keys.h"
#include "core/service/storage_service.h"
#include "memory_secure_store.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

QString TestEnv::freshPreferencesFile()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return QDir(dir).filePath(QStringLiteral("prefs-")
                              + QUuid::createUuid().toString(QUuid::WithoutBraces)
                              + QStringLiteral(".ini"));
}

std::shared_ptr<StorageService> TestEnv::putFreshStorage(const QString &preferencesFile)
{
    auto storage = std::make_shared<StorageService>(
        std::make_unique<MemorySecureStore>(),
        preferencesFile.isEmpty() ? freshPreferencesFile() : preferencesFile);
    await(storage->init());
    ServiceLocator::instance().put<StorageService>(storage);
    // A fresh store is a fresh start of the app: no write of an earlier test is asked about
    // again, and what the service does with keys is learnt anew. The earlier test's stores land
    // first, as at a quit.
    await(UnsettledWrites::instance().stored());
    UnsettledWrites::instance().resetForTesting();
    WriteKeys::instance().setServiceHonoursKeys(std::nullopt);
    return storage;
}
