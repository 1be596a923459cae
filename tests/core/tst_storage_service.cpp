/*
 * Exercises StorageService against a real preference file and an in-memory secure store: where the
 * user token is kept, the ready marker that ties it to a device, the order of changes and what
 * reaches the disk. A test builds a Fixture, which seeds both stores, starts the service and
 * awaits its init before anything is asserted. The service answers plain reads from what was last
 * set, while the file lags behind until flushed() completes, so checks of the disk wait for that
 * first. A few tests lean on state of the whole process, namely the file size limit, the count of
 * started worker jobs and the flush listener, so they restore it or compare against a count taken
 * beforehand.
 */
#include "test_registry.h"
#include "core/app/app_shutdown.h"
#include "core/app/frame_prefs.h"
#include "core/service/storage_service.h"
#include "core/util/worker_thread.h"
#include "disk_flushes.h"
#include "memory_secure_store.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

using TestEnv::await;

namespace {
const QString deviceId = QStringLiteral("18c0a1b2c3d-0011223344556677");
const QString markerKey = FramePrefs::deviceSessionReadyMarker;
// Spelled out here rather than taken from FramePrefs, so these tests fail if the service ever
// stores the flag under another key.
const QString migratedFlag = QStringLiteral("secureStorageMigrated.userToken");

// While one lives no file of this process takes another byte, as on a full disk: what is on
// disk still reads, and root is held to it too, unlike a folder's permissions.
class FullDisk {
public:
    // The old limit is read first because its hard part is reused below. SIGXFSZ has to be ignored
    // before the limit drops: its default action ends the process, whereas ignored, the write just
    // fails with an error the service can report.
    FullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit becomes 0. The hard limit stays as it was, since a process without
        // privileges could not raise it again in the destructor.
        const rlimit none{0, m_before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &none);
    }
    // Undone in reverse: the limit is lifted while the signal is still ignored, so no write can
    // meet a zero limit with the old handler back in place.
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    // A copy's destructor would lift the limit while the first object still lives, so copying is
    // ruled out.
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};
} // namespace

class TestStorageService : public QObject {
    Q_OBJECT

    struct Fixture {
        QString file = TestEnv::freshPreferencesFile();
        // Points into the store that was moved into the service, so it does not own it and must
        // not be used once storage is gone. Tests use it to look behind the service or to make the
        // store fail.
        MemorySecureStore *secure = nullptr;
        std::unique_ptr<StorageService> storage;

        // The callback runs before the service exists, so what it sets is what the service finds
        // at start. Faults meant to hit init have to be set there; set after construction, they
        // only affect later calls.
        explicit Fixture(std::function<void(QSettings &, MemorySecureStore &)> before = {})
        {
            auto store = std::make_unique<MemorySecureStore>();
            secure = store.get();
            if (before) {
                // Lives only in this block: its destructor writes the seeded values to the file
                // before the service opens it.
                QSettings prefs(file, QSettings::IniFormat);
                before(prefs, *secure);
            }
            storage = std::make_unique<StorageService>(std::move(store), file);
            await(storage->init());
        }
        // What is on disk, once the values set so far are written.
        QVariant pref(const QString &key) const
        {
            await(storage->flushed());
            return QSettings(file, QSettings::IniFormat).value(key);
        }
        bool hasPref(const QString &key) const
        {
            // Without this wait a key just removed could still be found in the file, and one just
            // set could be missed.
            await(storage->flushed());
            return QSettings(file, QSettings::IniFormat).contains(key);
        }
    };

private Q_SLOTS:
    void plainTokenAtStartMovesIntoSecureStore()
    {
        Fixture f([](QSettings &prefs, MemorySecureStore &secure) {
            prefs.setValue(FramePrefs::userToken, QStringLiteral("plain"));
            // Seeded so that its removal can be seen: a marker from before the move must not vouch
            // for the moved token.
            prefs.setValue(FramePrefs::deviceSessionReadyMarker, QStringLiteral("old"));
            // Both stores hold a token here, and the plain one is expected to win and replace this
            // one.
            secure.entries.insert(FramePrefs::userToken, QStringLiteral("older secure"));
        });
        QCOMPARE(f.storage->getString(FramePrefs::userToken), QStringLiteral("plain"));
        QCOMPARE(f.secure->entries.value(FramePrefs::userToken), QStringLiteral("plain"));
        QVERIFY(!f.hasPref(FramePrefs::userToken));
        // getString returns the token while containsKey denies it: containsKey does not report a
        // token that lives in the secure store.
        QVERIFY(!f.storage->containsKey(FramePrefs::userToken));
        QVERIFY(!f.hasPref(markerKey));
        QCOMPARE(f.pref(migratedFlag).toBool(), true);
    }

    void emptyStoresReadEmptyAndSetTheMigrationFlag()
    {
        Fixture f;
        QCOMPARE(f.storage->getString(FramePrefs::userToken), QString());
        QCOMPARE(f.storage->getString(FramePrefs::userToken, QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
        // The flag is set even though there was no token to move.
        QCOMPARE(f.pref(migratedFlag).toBool(), true);
    }

    void plainKeysKeepStoredEmptyTextAndDefaults()
    {
        Fixture f;
        QVERIFY(await(f.storage->setString(QStringLiteral("name"), QString())));
        // A stored empty text counts as a value, so the default is not used; only the absent key
        // below falls back to it.
        QCOMPARE(f.storage->getString(QStringLiteral("name"), QStringLiteral("dflt")), QString());
        QCOMPARE(f.storage->getString(QStringLiteral("absent"), QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
        QVERIFY(await(f.storage->setBool(QStringLiteral("b"), true)));
        // Too large for 32 bits, so a narrowing anywhere on the way through the service would
        // show.
        QVERIFY(await(f.storage->setInt(QStringLiteral("i"), 1700000000000LL)));
        QVERIFY(await(f.storage->setDouble(QStringLiteral("d"), 1280.5)));
        QCOMPARE(f.storage->getBool(QStringLiteral("b")), true);
        QCOMPARE(f.storage->getInt(QStringLiteral("i")), 1700000000000LL);
        QCOMPARE(f.storage->getDouble(QStringLiteral("d"), 0), 1280.5);
        QCOMPARE(f.storage->getInt(QStringLiteral("none"), 7), 7);
        QVERIFY(await(f.storage->remove(QStringLiteral("b"))));
        QVERIFY(!f.storage->containsKey(QStringLiteral("b")));
    }

    void readyMarkerTiesTokenToDevice()
    {
        Fixture f;
        QVERIFY(await(f.storage->setReadyUserToken(deviceId, QStringLiteral("t1"))));
        QVERIFY(f.storage->isDeviceSessionReady(deviceId, QStringLiteral("t1")));
        QVERIFY(!f.storage->isDeviceSessionReady(deviceId, QStringLiteral("t2")));
        // Readiness needs both halves to match: the right token with another device, or with none,
        // is not ready.
        QVERIFY(!f.storage->isDeviceSessionReady(QStringLiteral("other"), QStringLiteral("t1")));
        QVERIFY(!f.storage->isDeviceSessionReady(QString(), QStringLiteral("t1")));
        // The marker is "1:", the device id, a colon and the SHA-256 of the token as 64 hex
        // digits. The plain file thus carries a fingerprint of the token but not the token itself.
        const QByteArray digest = QCryptographicHash::hash("t1", QCryptographicHash::Sha256).toHex();
        QCOMPARE(f.pref(markerKey).toString(),
                 QStringLiteral("1:") + deviceId + QLatin1Char(':') + QString::fromLatin1(digest));

        // A plain set or remove of the token always leaves no marker.
        QVERIFY(await(f.storage->setString(FramePrefs::userToken, QStringLiteral("t1"))));
        QVERIFY(!f.hasPref(markerKey));
        // An empty device id is refused before anything changes, so the token stays "t1".
        QVERIFY(!await(f.storage->setReadyUserToken(QString(), QStringLiteral("t3"))));
        QCOMPARE(f.storage->getString(FramePrefs::userToken), QStringLiteral("t1"));
        QVERIFY(await(f.storage->remove(FramePrefs::userToken)));
        QCOMPARE(f.storage->getString(FramePrefs::userToken), QString());
        // value() yields an empty string for a missing entry too, so this accepts an entry that
        // was erased as well as one that was emptied.
        QCOMPARE(f.secure->entries.value(FramePrefs::userToken), QString());
    }

    void compareAndSet_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("after");
        const int saved = int(UserTokenCompareAndSetResult::saved);
        const int mismatch = int(UserTokenCompareAndSetResult::mismatch);
        const int failed = int(UserTokenCompareAndSetResult::failed);
        const QString a = QStringLiteral("a"), b = QStringLiteral("b");
        QTest::newRow("match") << a << deviceId << a << b << saved << b;
        QTest::newRow("other token") << a << deviceId << b << b << mismatch << a;
        QTest::newRow("empty expected") << a << deviceId << QString() << b << mismatch << a;
        // An empty expected token is a mismatch even when the stored one is empty too, so a caller
        // without a token cannot install one this way.
        QTest::newRow("empty expected, empty stored") << QString() << deviceId << QString() << b << mismatch << QString();
        // Expected equals stored in this row and the next, so "failed" shows that an unusable
        // device or new token outranks a match.
        QTest::newRow("empty device") << a << QString() << a << b << failed << a;
        QTest::newRow("empty new token") << a << deviceId << a << QString() << failed << a;
    }
    void compareAndSet()
    {
        QFETCH(QString, stored);
        QFETCH(QString, device);
        QFETCH(QString, expected);
        QFETCH(QString, next);
        QFETCH(int, result);
        QFETCH(QString, after);
        Fixture f;
        // A plain set leaves no marker, so any readiness seen below comes from the compare-and-set
        // alone.
        await(f.storage->setString(FramePrefs::userToken, stored));
        QCOMPARE(int(await(f.storage->compareAndSetReadyUserToken(device, expected, next))), result);
        QCOMPARE(f.storage->getString(FramePrefs::userToken), after);
        // Asks with the constant deviceId rather than the row's device, so the row with an empty
        // device also proves that no marker was made for the real one.
        QCOMPARE(f.storage->isDeviceSessionReady(deviceId, next),
                 result == int(UserTokenCompareAndSetResult::saved));
    }

    void clearIfCurrent()
    {
        Fixture f;
        await(f.storage->setReadyUserToken(deviceId, QStringLiteral("t")));
        // An empty or different token returns false and must leave both token and marker
        // untouched, which the readiness check after these two calls confirms.
        QVERIFY(!await(f.storage->clearUserTokenIfCurrent(QString())));
        QVERIFY(!await(f.storage->clearUserTokenIfCurrent(QStringLiteral("other"))));
        QVERIFY(f.storage->isDeviceSessionReady(deviceId, QStringLiteral("t")));
        QVERIFY(await(f.storage->clearUserTokenIfCurrent(QStringLiteral("t"))));
        QCOMPARE(f.storage->getString(FramePrefs::userToken), QString());
        QVERIFY(!f.hasPref(markerKey));
    }

    void tokenChangesRunInOrder()
    {
        Fixture f;
        // The store answers the earlier writes later: only the queue keeps the order.
        f.secure->writeDelaysMs << 200 << 0 << 0;
        // Asked back to back without awaiting: the compare-and-set sees the value set before it.
        auto first = f.storage->setString(FramePrefs::userToken, QStringLiteral("one"));
        auto second = f.storage->compareAndSetReadyUserToken(deviceId, QStringLiteral("one"),
                                                             QStringLiteral("two"));
        // By the time this runs the token is "two", so clearing "one" is turned down. Run out of
        // order, it would have cleared the token or made the compare-and-set a mismatch.
        auto third = f.storage->clearUserTokenIfCurrent(QStringLiteral("one"));
        QVERIFY(await(std::move(first)));
        QVERIFY(await(std::move(second)) == UserTokenCompareAndSetResult::saved);
        QVERIFY(!await(std::move(third)));
        QCOMPARE(f.storage->getString(FramePrefs::userToken), QStringLiteral("two"));

        // Two plain changes complete in the order they were asked.
        f.secure->writeDelaysMs << 200 << 0;
        auto older = f.storage->setString(FramePrefs::userToken, QStringLiteral("older"));
        auto newer = f.storage->setString(FramePrefs::userToken, QStringLiteral("newer"));
        QVERIFY(await(std::move(older)));
        QVERIFY(await(std::move(newer)));
        QCOMPARE(f.storage->getString(FramePrefs::userToken), QStringLiteral("newer"));
        QCOMPARE(f.secure->entries.value(FramePrefs::userToken), QStringLiteral("newer"));
    }

    void preferenceFileIsTheOwnersOnly()
    {
        Fixture f;
        QVERIFY(await(f.storage->setString(QStringLiteral("someKey"), QStringLiteral("v"))));
        QVERIFY(await(f.storage->flushed()));
        // Qt reports the current user's rights in the User bits besides the Owner bits. Those are
        // masked out, so what remains must be exactly owner read and write; any group, other or
        // execute bit fails the check.
        QCOMPARE(QFile(f.file).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::ReadOwner | QFile::WriteOwner);

        // A file left readable by others is made private at start.
        QVERIFY(QFile(f.file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        // Tightening happens in a start, so a second service is opened on the same path to trigger
        // it.
        StorageService reopened(std::make_unique<MemorySecureStore>(), f.file);
        await(reopened.init());
        QCOMPARE(QFile(f.file).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::ReadOwner | QFile::WriteOwner);
    }

    // Text that cannot travel in a header is never stored as the token.
    void malformedTokensAreRefused()
    {
        Fixture f;
        QVERIFY(await(f.storage->setString(FramePrefs::userToken, QStringLiteral("good"))));
        // In turn a space, a line break, a non-ASCII letter, a tab, the DEL character and one
        // character too many. The literal with \x7f is split because the "e" after it would
        // otherwise be read as a further hex digit.
        for (const QString &bad : { QStringLiteral("tok en"), QStringLiteral("a\r\nb"), QStringLiteral("ü"),
                 QStringLiteral("tok\ten"), QStringLiteral("tok\x7f" "en"), QString(4097, u'a') }) {
            QVERIFY(!await(f.storage->setString(FramePrefs::userToken, bad)));
            QVERIFY(!await(f.storage->setReadyUserToken(deviceId, bad)));
            // The expected token is the current one, so this failure is due to the bad new token
            // and not to a mismatch.
            QVERIFY(await(f.storage->compareAndSetReadyUserToken(deviceId, QStringLiteral("good"), bad))
                    == UserTokenCompareAndSetResult::failed);
        }
        QCOMPARE(f.storage->getString(FramePrefs::userToken), QStringLiteral("good"));
        // The longest token kept.
        QVERIFY(await(f.storage->setString(FramePrefs::userToken, QString(4096, u'a'))));
    }

    void failingSecureStoreAtStartKeepsTokenOffDisk()
    {
        Fixture f([](QSettings &prefs, MemorySecureStore &secure) {
            secure.failReads = true;
            secure.failWrites = true;
            prefs.setValue(FramePrefs::userToken, QStringLiteral("plain"));
            // Set on purpose so that its removal can be checked: with the token held only in
            // memory, the flag must not stay in the file.
            prefs.setValue(migratedFlag, true);
        });
        QVERIFY(!f.storage->isUsingSecureStore());
        // The plain copy serves this run from memory and is gone from the file.
        QCOMPARE(f.storage->getString(FramePrefs::userToken), QStringLiteral("plain"));
        QVERIFY(!f.hasPref(FramePrefs::userToken));
        QVERIFY(!f.hasPref(migratedFlag));

        // Writes would succeed from here on, so a write count still at 0 at the end shows that the
        // store was not asked again.
        f.secure->failWrites = false;
        QVERIFY(await(f.storage->setReadyUserToken(deviceId, QStringLiteral("fresh"))));
        QCOMPARE(f.storage->getString(FramePrefs::userToken), QStringLiteral("fresh"));
        QVERIFY(f.storage->isDeviceSessionReady(deviceId, QStringLiteral("fresh")));
        QVERIFY(!f.hasPref(FramePrefs::userToken));
        QCOMPARE(f.secure->writeCount, 0); // the fallback holds for the whole run
    }

    // A burst of writes is read back at once and goes to disk in one write, off the window's thread.
    void writesLeaveTheWindowThreadTogether()
    {
        Fixture f;
        // Written and flushed before counting begins, so the remove below has something on disk to
        // delete and this write is not counted with the burst.
        QVERIFY(await(f.storage->setString(QStringLiteral("gone"), QStringLiteral("x"))));
        QVERIFY(await(f.storage->flushed()));
        diskFlushes().listen();
        const int jobsBefore = WorkerThread::startedCountForTesting();
        auto text = f.storage->setString(QStringLiteral("text"), QStringLiteral("v"));
        auto flag = f.storage->setBool(QStringLiteral("flag"), true);
        auto number = f.storage->setInt(QStringLiteral("number"), 7);
        auto ratio = f.storage->setDouble(QStringLiteral("ratio"), 0.5);
        auto removed = f.storage->remove(QStringLiteral("gone"));
        // Read before any of the results is awaited: the new values have to be visible as soon as
        // the setters return.
        QCOMPARE(f.storage->getString(QStringLiteral("text")), QStringLiteral("v"));
        QCOMPARE(f.storage->getBool(QStringLiteral("flag")), true);
        QCOMPARE(f.storage->getInt(QStringLiteral("number")), 7);
        QCOMPARE(f.storage->getDouble(QStringLiteral("ratio"), 0), 0.5);
        QVERIFY(!f.storage->containsKey(QStringLiteral("gone")));
        QVERIFY(await(std::move(text)));
        QVERIFY(await(std::move(flag)));
        QVERIFY(await(std::move(number)));
        QVERIFY(await(std::move(ratio)));
        QVERIFY(await(std::move(removed)));
        QVERIFY(await(f.storage->flushed()));

        const auto [onWindowThread, elsewhere] = diskFlushes().stop();
        QCOMPARE(onWindowThread, 0);
        QVERIFY(elsewhere > 0);
        // Five changes, one worker job: the burst was gathered into a single write.
        QCOMPARE(WorkerThread::startedCountForTesting() - jobsBefore, 1);
        QCOMPARE(f.pref(QStringLiteral("text")).toString(), QStringLiteral("v"));
        QCOMPARE(f.pref(QStringLiteral("number")).toLongLong(), 7);
        QVERIFY(!f.hasPref(QStringLiteral("gone")));
        // A value set again as it stands writes nothing.
        QVERIFY(await(f.storage->setString(QStringLiteral("text"), QStringLiteral("v"))));
        QCOMPARE(WorkerThread::startedCountForTesting() - jobsBefore, 1);
    }

    // A sign-out's clear asked while the write of the value is running is never undone by it.
    void aClearAfterARunningWriteStays()
    {
        Fixture f;
        const QString key = QStringLiteral("userName");
        const int jobsBefore = WorkerThread::startedCountForTesting();
        QVERIFY(await(f.storage->setString(key, QStringLiteral("old"))));
        // Waits until the worker job for "old" has been started, so the remove arrives behind that
        // write instead of being merged with it.
        QTRY_VERIFY(WorkerThread::startedCountForTesting() > jobsBefore);
        QVERIFY(await(f.storage->remove(key)));
        QVERIFY(!f.storage->containsKey(key));
        QVERIFY(await(f.storage->flushed()));
        // Asked again after the flush, because the end of the older write must not bring the key
        // back into memory either.
        QVERIFY(!f.storage->containsKey(key));
        QVERIFY(!f.hasPref(key));

        // A second store of the same file reads what the first has not written yet, and its
        // writes go after the first's.
        QVERIFY(await(f.storage->setString(key, QStringLiteral("first"))));
        StorageService second(std::make_unique<MemorySecureStore>(), f.file);
        await(second.init());
        // The first service has not been flushed here, so reading only the file could miss
        // "first".
        QCOMPARE(second.getString(key), QStringLiteral("first"));
        QVERIFY(await(second.remove(key)));
        // hasPref waits on the first service, so this relies on both services sharing one order of
        // writes for the file.
        QVERIFY(!f.hasPref(key));
    }

    // What is set as the application quits, behind a long write still running, is on disk after
    // the shutdown, though nobody awaited it.
    void valuesSetAtExitAreWrittenByTheShutdown()
    {
        Fixture f;
        // The text is built by the callback and its 200000 characters keep the writer busy, so the
        // two small values below are set while work is still pending. The returned results are
        // dropped on purpose.
        f.storage->setStringOffThread(QStringLiteral("chat"), [] { return QString(200000, u'x'); });
        f.storage->setString(QStringLiteral("last"), QStringLiteral("page"));
        f.storage->setInt(QStringLiteral("width"), 1280);
        AppShutdown::finish();

        // Read raw and before any call to pref(), which waits for a flush itself and would hide a
        // value the shutdown had left unwritten.
        QFile file(f.file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY(written.contains("last=page"));
        QVERIFY(written.contains("width=1280"));
        QCOMPARE(f.pref(QStringLiteral("chat")).toString().size(), 200000);
        QCOMPARE(f.pref(QStringLiteral("last")).toString(), QStringLiteral("page"));
    }

    // The ready marker's write that cannot reach the disk says what follows from it, from the
    // write that failed: saved, the next start confirms again; cleared, the fingerprint no
    // longer matches the token.
    void aReadyMarkerNotWrittenSaysWhatFollows_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QString>("said");
        QTest::newRow("saved") << true << u"设备会话就绪标识保存失败，下次启动将重新确认"_s;
        QTest::newRow("cleared") << false << u"设备会话就绪标识清理失败，将由 Token 指纹不匹配自动失效"_s;
    }
    void aReadyMarkerNotWrittenSaysWhatFollows()
    {
        QFETCH(bool, saving);
        QFETCH(QString, said);
        Fixture f;
        QVERIFY(await(f.storage->setReadyUserToken(deviceId, u"t1"_s)));
        // Gets the first marker onto the disk while there is still room, so the failure below
        // belongs to the second change and the clear has a marker to remove.
        QVERIFY(await(f.storage->flushed()));
        {
            // The inner block ends the full disk before the fixture is torn down.
            const FullDisk full;
            // Must come before the call that warns. Qt Test fails the test if this exact text is
            // not logged, so the service's wording and the rows above have to change together.
            QTest::ignoreMessage(QtWarningMsg, qPrintable(said));
            if (saving)
                QVERIFY(await(f.storage->setReadyUserToken(deviceId, u"t2"_s)));
            else
                QVERIFY(await(f.storage->clearUserTokenIfCurrent(u"t1"_s)));
            // The change itself reported success above because the running service holds it; only
            // the flush tells that the file was not updated.
            QVERIFY(!await(f.storage->flushed()));
        }
    }

    void failingSecureWriteLaterStaysInMemory()
    {
        Fixture f;
        // Unlike the failure at start, init has succeeded here, so this covers the switch to
        // memory in the middle of a run. The set still reports success, and the migration flag
        // that init wrote is taken back.
        f.secure->failWrites = true;
        QVERIFY(await(f.storage->setString(FramePrefs::userToken, QStringLiteral("secret"))));
        QCOMPARE(f.storage->getString(FramePrefs::userToken), QStringLiteral("secret"));
        QVERIFY(!f.storage->isUsingSecureStore());
        QVERIFY(!f.hasPref(FramePrefs::userToken));
        QVERIFY(!f.hasPref(migratedFlag));
        // Searches the raw bytes instead of one key, so the token would be found under any name.
        // The hasPref calls above have already waited for the flush.
        QFile file(f.file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("secret"));
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output is included after it, where
// the full class is known.
KESTROVA_TEST_GUILESS_MAIN(TestStorageService)
#include "tst_storage_service.moc"
