// Saving workbooks into the application's folder, the file-name cleaner, the desktop share
// layer, showing a file in the file manager and the share anchor.
#include "test_registry.h"
#include "core/app/app_clipboard.h"
#include "core/app/file_revealer.h"
#include "core/app/link_opener.h"
#include "core/service/personal_data_export_service.h"
#include "core/service/share_service.h"
#include "core/util/file_name_cleaner.h"
#include "core/util/save_file_mobile.h"
#include "test_env.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <stdexcept>

using TestEnv::await;

namespace {
QByteArray fileOutputRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString fileOutputWrite(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QByteArray fileOutputPng()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestFileOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir(folder).removeRecursively();
        QFile::remove(folder);
    }

    void cleanup()
    {
        AppClipboard::setHandlerForTesting({});
        FileRevealer::setHandlerForTesting({});
        LinkOpener::setHandlerForTesting({});
    }

    void saveWritesIntoTheAppFolderAndReplaces()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(!QDir(folder).exists());
        const QString first = await(SaveFileMobile::save("first", QStringLiteral("课程表_202612.xlsx")));
        QCOMPARE(first, QDir(folder).filePath(QStringLiteral("课程表_202612.xlsx")));
        QCOMPARE(fileOutputRead(first), QByteArray("first"));
        const QString second = await(SaveFileMobile::save("second", QStringLiteral("课程表_202612.xlsx")));
        QCOMPARE(second, first);
        QCOMPARE(fileOutputRead(second), QByteArray("second"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("课程表_202612.xlsx")});
    }

    void saveRefusesUnsafeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("slash") << QStringLiteral("../escape.xlsx");
        QTest::newRow("backslash") << QStringLiteral("..\\escape.xlsx");
        QTest::newRow("newline") << QStringLiteral("a\nb.xlsx");
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b.xlsx");
    }

    void saveRefusesUnsafeNames()
    {
        QFETCH(QString, name);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(SaveFileMobile::save("x", name)));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(!QFileInfo::exists(QDir(data).filePath(QStringLiteral("escape.xlsx"))));
        QVERIFY(!QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).exists());
    }

    void saveReportsAFailedWrite()
    {
        // A file where the folder should be.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        fileOutputWrite(folder, "in the way");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(SaveFileMobile::save("x", QStringLiteral("a.xlsx"))));
    }

    void cleanerKeepsLettersOfEveryScript_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("chinese name") << QStringLiteral("张小明") << QStringLiteral("张小明");
        QTest::newRow("separators") << QStringLiteral("a/b\\c") << QStringLiteral("abc");
        QTest::newRow("parent") << QStringLiteral("../../etc") << QStringLiteral(".etc");
        QTest::newRow("dots joined by removal") << QStringLiteral("./.") << QStringLiteral(".");
        QTest::newRow("controls") << QStringLiteral("a\tb\r\nc") + QChar(0x7F) << QStringLiteral("abc");
        QTest::newRow("spaces and dots kept") << QStringLiteral("My class v1.2") << QStringLiteral("My class v1.2");
    }

    void cleanerKeepsLettersOfEveryScript()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(FileNameCleaner::clean(text), cleaned);
    }

    void desktopShareCopiesFilesAndTextAndShowsTheFile()
    {
        const QString picture = fileOutputWrite(QDir::home().filePath(QStringLiteral("p.png")), fileOutputPng());
        const QString book = fileOutputWrite(QDir::home().filePath(QStringLiteral("b.xlsx")), "PK");
        std::unique_ptr<QMimeData> copied;
        AppClipboard::setHandlerForTesting([&](std::unique_ptr<QMimeData> data) { copied = std::move(data); });
        QStringList revealed;
        FileRevealer::setHandlerForTesting([&](const QString &path) { revealed << path; });
        DesktopShareService desktop;

        await(desktop.share({book}, QStringLiteral("我的课程表"), {}));
        QVERIFY(copied);
        QCOMPARE(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(book)});
        QCOMPARE(copied->text(), QStringLiteral("我的课程表"));
        QVERIFY(!copied->hasImage());
        QCOMPARE(revealed, QStringList{book});

        await(desktop.share({picture}, QString(), {}));
        QCOMPARE(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(picture)});
        QVERIFY(copied->hasImage());
        QCOMPARE(qvariant_cast<QImage>(copied->imageData()).size(), QSize(4, 3));
    }

    void desktopShareFailures()
    {
        int copies = 0;
        AppClipboard::setHandlerForTesting([&](std::unique_ptr<QMimeData>) { ++copies; });
        QStringList revealed;
        FileRevealer::setHandlerForTesting([&](const QString &path) { revealed << path; });
        DesktopShareService desktop;
        // A missing file is never handed on.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            await(desktop.share({QDir::home().filePath(QStringLiteral("gone.xlsx"))}, QString(), {})));
        QCOMPARE(copies, 0);
        // Nor is anything shown when the clipboard fails.
        const QString book = fileOutputWrite(QDir::home().filePath(QStringLiteral("b.xlsx")), "PK");
        AppClipboard::setHandlerForTesting([](std::unique_ptr<QMimeData>) { throw std::runtime_error("busy"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(desktop.share({book}, QString(), {})));
        QVERIFY(revealed.isEmpty());
    }

    void revealerOpensTheFolderWithoutAFileManager()
    {
        // No session bus: the folder opens through the link opener, no program is started.
        QList<QUrl> opened;
        LinkOpener::setHandlerForTesting([&](const QUrl &url) {
            opened << url;
            return true;
        });
        const QString book = fileOutputWrite(QDir::home().filePath(QStringLiteral("out/b.xlsx")), "PK");
        FileRevealer::reveal(book);
        QTRY_COMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QDir::home().filePath(QStringLiteral("out")))});
    }

    void anchorWithoutAWindow()
    {
        QCOMPARE(PersonalDataExportService::sharePositionOrigin(), QRectF(199, 798, 2, 2));
    }
};

int fileOutputMain(int argc, char **argv)
{
    // Keep the desktop's file manager out of the test.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kestrova-test-bus");
    QGuiApplication app(argc, argv);
    TestFileOutput test;
    return QTest::qExec(&test, argc, argv);
}
KESTROVA_TEST_CUSTOM_MAIN(fileOutputMain)
#include "tst_file_output.moc"
