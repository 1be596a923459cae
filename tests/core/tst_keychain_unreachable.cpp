// Runs on a session bus where the keychain service never comes up (see with_stuck_keyring.sh):
// the store finds that out quickly instead of waiting out the bus's 25 s time-out.
#include "test_registry.h"
#include "core/app/frame_prefs.h"
#include "core/service/keychain_secure_store.h"
#include "core/service/storage_service.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QTest>

using TestEnv::await;

namespace {
// Far below the bus's own 25 s, far above the probe's limit on a loaded machine.
constexpr qint64 keychainUnreachableBoundMs = 12000;
} // namespace

class TestKeychainUnreachable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aKeychainThatNeverStartsIsGivenUpQuickly()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!await(KeychainSecureStore::serviceReachable()));
        KeychainSecureStore store;
        const SecureStore::ReadResult read = await(store.read(FramePrefs::userToken));
        QVERIFY(!read.ok);
        QVERIFY(!await(store.write(FramePrefs::userToken, QStringLiteral("tok"))).ok);
        QVERIFY2(elapsed.elapsed() < keychainUnreachableBoundMs, qPrintable(QString::number(elapsed.elapsed())));
    }

    void startUpGoesOnWithoutTheKeychain()
    {
        // The start-up's store: it falls back to memory at once, so the sign-in is asked for.
        QElapsedTimer elapsed;
        elapsed.start();
        StorageService storage(std::make_unique<KeychainSecureStore>(), TestEnv::freshPreferencesFile());
        await(storage.init());
        QVERIFY(!storage.isUsingSecureStore());
        QCOMPARE(storage.getString(FramePrefs::userToken), QString());
        QVERIFY2(elapsed.elapsed() < keychainUnreachableBoundMs, qPrintable(QString::number(elapsed.elapsed())));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestKeychainUnreachable)
#include "tst_keychain_unreachable.moc"
