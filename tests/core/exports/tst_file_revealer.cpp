// Showing a saved file in the file manager over a private session bus: the D-Bus call with the
// file's URL, and the folder through the link opener where no file manager answers.
#include "test_registry.h"
#include "core/app/file_revealer.h"
#include "core/app/link_opener.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

// Plays the file manager on the bus. The class info gives the interface name that callers address;
// without it Qt would derive one from the class name and the call would not match.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public Q_SLOTS:
    // Name and parameter types form the D-Bus signature, so the unused second parameter has to
    // stay.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        shown << uris;
        Q_UNUSED(startupId);
    }

public:
    QStringList shown;
};

class TestFileRevealer : public QObject {
    Q_OBJECT

private:
    // Filled by the handler that `initTestCase` installs once; `init` empties it before each test.
    QList<QUrl> opened;
    QString book;

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here keeps the remaining tests from running.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the private session bus");
        LinkOpener::setHandlerForTesting([this](const QUrl &url) {
            opened << url;
            return true;
        });
        QVERIFY(QDir::home().mkpath(QStringLiteral("out")));
        book = QDir::home().filePath(QStringLiteral("out/课程表_202612.xlsx"));
        QFile file(book);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void init() { opened.clear(); }

    void withoutAFileManagerTheFolderOpens()
    {
        FileRevealer::reveal(book);
        QTRY_COMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QDir::home().filePath(QStringLiteral("out")))});
    }

    void aFileManagerShowsTheFileSelected()
    {
        // A second connection makes the manager a separate peer on the bus.
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager"));
        FakeFileManager manager;
        // The object is registered before the name, so nobody can find the name without its
        // object.
        QVERIFY(other.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
        QVERIFY(other.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        FileRevealer::reveal(book);
        QTRY_COMPARE(manager.shown, QStringList{QUrl::fromLocalFile(book).toString()});
        // Leaves a wrongly started folder fallback time to arrive before its absence is checked.
        QTest::qWait(50);
        QVERIFY(opened.isEmpty());

        // Gives the name up, so later calls find no file manager.
        other.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestFileRevealer)
#include "tst_file_revealer.moc"
