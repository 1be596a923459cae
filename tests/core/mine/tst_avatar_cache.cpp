// The avatar cache against the loopback service: one download per file whatever the query,
// the file named by the key's hash, and addresses it refuses to load.
#include "test_registry.h"
#include "core/app/app_paths.h"
#include "core/service/avatar_cache.h"
#include "test_env.h"
#include "test_service.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

// Drives the singleton avatar cache through a loopback service and reads the outcome in three
// places: the returned picture, the service's request log and the cache folder. Because Qt runs
// init() before each test and each data row, every run starts with a new service and with both the
// disk and the memory side emptied, so request counts begin at zero. The two load tests go through
// load(), which waits for the answer, while the address rule is also checked directly through
// isAllowed() without a request.
class TestAvatarCache : public QObject {
    Q_OBJECT

    std::unique_ptr<TestService> service;

    // Waits for the asynchronous load, so a test can compare the picture in the same statement;
    // refused and failed addresses are expected to come back as a null image, not as an exception.
    QImage load(const QString &address) { return TestEnv::await(AvatarCache::instance().load(address)); }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<TestService>();
        QVERIFY(service->start());
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The unequal sides let a test recognise this picture by its size alone.
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(&buffer, "PNG");
        // The bytes are captured by value because the handler runs after init() and its local
        // buffer are gone.
        service->on(QStringLiteral("files/a.png"), [png](const TestService::Request &) {
            return TestService::raw(200, png, "image/png");
        });
        service->on(QStringLiteral("files/not-an-image"), [](const TestService::Request &) {
            return TestService::raw(200, "<html>oops</html>", "text/html");
        });
        // Both sides have to go: a file or picture left by an earlier test would answer without a
        // download and upset the counts. The folder itself is removed too, not just its files.
        QDir(AppPaths::avatarCacheDir()).removeRecursively();
        AvatarCache::instance().clearMemoryForTesting();
    }

    void downloadsOnceWhateverTheQuery()
    {
        const QString first = service->baseUrl() + QStringLiteral("files/a.png?t=1");
        const QImage image = load(first);
        QCOMPARE(image.size(), QSize(8, 6));
        QCOMPARE(service->countOf(QStringLiteral("files/a.png")), 1);

        // On disk under the hash of the address without its query.
        const QString key = service->baseUrl() + QStringLiteral("files/a.png");
        const QString name = QString::fromLatin1(
            QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
        // The file may appear only after load() has returned, so this polls instead of looking
        // once. The disk-only step below also depends on the file being there.
        QTRY_VERIFY(QFile::exists(QDir(AppPaths::avatarCacheDir()).filePath(name)));

        // Another query, and then a fresh run with only the disk: no new download.
        QCOMPARE(load(service->baseUrl() + QStringLiteral("files/a.png?t=2")).size(), QSize(8, 6));
        AvatarCache::instance().clearMemoryForTesting();
        // With the memory cleared, only the disk can answer, and the address still carries ?t=1
        // although the file is named without it.
        QCOMPARE(AvatarCache::instance().cached(first).size(), QSize(8, 6));
        QCOMPARE(service->countOf(QStringLiteral("files/a.png")), 1);
    }

    // A filled path is joined to the service's base address and must be requested; an empty one
    // marks an address used as it stands, for which the service must see no request.
    void nothingLoadsFromARefusedOrBrokenAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("path");
        QTest::newRow("not an image") << QStringLiteral("files/not-an-image") << QStringLiteral("files/not-an-image");
        QTest::newRow("missing") << QStringLiteral("files/none.png") << QStringLiteral("files/none.png");
        QTest::newRow("plain http elsewhere") << QStringLiteral("http://example.com/a.png") << QString();
        QTest::newRow("another scheme") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void nothingLoadsFromARefusedOrBrokenAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, path);
        const QString full = path.isEmpty() ? address : service->baseUrl() + address;
        QVERIFY(load(full).isNull());
        // The missing file counts as one request as well: the service logs it although no handler
        // is set for it.
        QCOMPARE(service->requests().size(), path.isEmpty() ? 0 : 1);
        // A failure is never cached: the next call asks again.
        if (!path.isEmpty()) {
            QVERIFY(load(full).isNull());
            QCOMPARE(service->countOf(path), 2);
        }
        // Also holds when the folder does not exist, as after init().
        QVERIFY(QDir(AppPaths::avatarCacheDir()).isEmpty());
    }

    void allowsHttpsAndLoopbackOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << QStringLiteral("https://cdn.example.com/a.png") << true;
        QTest::newRow("loopback") << QStringLiteral("http://127.0.0.1:8765/a.png") << true;
        QTest::newRow("localhost") << QStringLiteral("http://localhost/a.png") << true;
        QTest::newRow("ipv6 loopback") << QStringLiteral("http://[::1]/a.png") << true;
        QTest::newRow("plain http") << QStringLiteral("http://cdn.example.com/a.png") << false;
        // A local network address is not loopback, so plain http to it is refused like any other
        // host.
        QTest::newRow("private range") << QStringLiteral("http://192.168.1.2/a.png") << false;
    }
    void allowsHttpsAndLoopbackOnly()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(AvatarCache::isAllowed(QUrl(address)), allowed);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestAvatarCache)
#include "tst_avatar_cache.moc"
