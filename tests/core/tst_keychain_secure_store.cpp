// Runs against the real system keychain (see with_keyring.sh), not a stand-in.
#include "test_registry.h"
#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/service/keychain_secure_store.h"
#include "core/service/storage_service.h"
#include "test_env.h"

#include <QTest>
#include <QUuid>

using TestEnv::await;

class TestKeychainSecureStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripThroughTheSystemKeychain()
    {
        // A random service name gives this run a keychain entry that nobody has written, so the
        // first read is sure to find nothing.
        const QString service = QStringLiteral("KestrovaTest-") + QUuid::createUuid().toString(QUuid::Id128);
        KeychainSecureStore store(service);
        const auto missing = await(store.read(QStringLiteral("userToken")));
        // A missing entry is a successful read without a value, which keeps it apart from a read
        // that failed.
        QVERIFY2(missing.ok, qPrintable(missing.error));
        QVERIFY(!missing.value);

        QVERIFY(await(store.write(QStringLiteral("userToken"), QStringLiteral("tok"))).ok);
        QCOMPARE(await(store.read(QStringLiteral("userToken"))).value, QStringLiteral("tok"));
    }

    void storageKeepsTheTokenAcrossRunsOffTheFile()
    {
        const QString service = QStringLiteral("KestrovaTest-") + QUuid::createUuid().toString(QUuid::Id128);
        const QString file = TestEnv::freshPreferencesFile();
        {
            // The block ends the first storage before the second is made over the same service and
            // file, which stands for the next run of the app.
            StorageService storage(std::make_unique<KeychainSecureStore>(service), file);
            await(storage.init());
            QVERIFY(storage.isUsingSecureStore());
            QVERIFY(await(storage.setString(FramePrefs::userToken, QStringLiteral("session"))));
        }
        StorageService again(std::make_unique<KeychainSecureStore>(service), file);
        await(again.init());
        QCOMPARE(again.getString(FramePrefs::userToken), QStringLiteral("session"));
        // containsKey says no although getString finds the token: the session comes from the
        // secure store and not from the preferences.
        QVERIFY(!again.containsKey(FramePrefs::userToken));
    }

    void eachFlavourKeepsItsOwnEntry()
    {
        // Signed in with the other build: this one finds no session of its own and asks for
        // a sign-in, rather than send the other's token to its own service.
        const QString other = Flavor::isGlobal() ? QStringLiteral("Kestrova") : QStringLiteral("Kestrova Global");
        // If both builds used one service name, the write below would land in this build's own
        // entry and the test would prove nothing.
        QVERIFY(KeychainSecureStore::flavorServiceName() != other);
        QVERIFY(await(KeychainSecureStore(other).write(FramePrefs::userToken, QStringLiteral("theirs"))).ok);
        StorageService storage(std::make_unique<KeychainSecureStore>(), TestEnv::freshPreferencesFile());
        await(storage.init());
        QVERIFY(storage.isUsingSecureStore());
        // This needs a keychain in which this build's own entry is still empty, because the
        // service names here are fixed and not random.
        QCOMPARE(storage.getString(FramePrefs::userToken), QString());
        QVERIFY(await(storage.setString(FramePrefs::userToken, QStringLiteral("mine"))));
        QCOMPARE(await(KeychainSecureStore(other).read(FramePrefs::userToken)).value, QStringLiteral("theirs"));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestKeychainSecureStore)
#include "tst_keychain_secure_store.moc"
