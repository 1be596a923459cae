// Saving exports into the visible folder without replacing a file, the file-name cleaner, the
// announcement of a saved file, the desktop share layer, showing a file in the file manager and
// the share anchor.
#include "test_registry.h"
#include "core/app/app_clipboard.h"
#include "core/app/app_paths.h"
#include "core/app/file_revealer.h"
#include "core/app/link_opener.h"
#include "core/service/personal_data_export_service.h"
#include "core/service/share_service.h"
#include "core/util/file_name_cleaner.h"
#include "core/util/save_file_mobile.h"
#include "core/util/workbook_export.h"
#include "core/l10n/app_localizations.h"
#include "recording_overlay.h"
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
// A file that cannot be opened reads as empty bytes, so a comparison with the expected content
// fails in the test instead of stopping here.
QByteArray fileOutputRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the missing parent folders, replaces what the path held and hands the path back, so a
// test can make a file and name it in one expression.
QString fileOutputWrite(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Encodes a real picture, because the share test decodes it again. The sides differ, 4 by 3, so a
// swapped width and height would show in the size comparison.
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

// The tests swap the clipboard, the file manager and the link opener for lambdas that capture
// locals by reference. Each test therefore relies on `cleanup` to drop those lambdas once its
// locals are gone, and on `init` for an export folder that does not exist yet.
class TestFileOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two removals are needed because the path may hold a folder, or the plain file that
    // `saveReportsAFailedWrite` leaves there. Clearing it gives each test its first file names,
    // without a " (2)" from an earlier one.
    void init()
    {
        const QString folder = AppPaths::exportDir();
        QDir(folder).removeRecursively();
        QFile::remove(folder);
    }

    // Qt Test runs this after a failed test too, so a handler with references to finished locals
    // is not carried into the next test. An empty function takes the handler away.
    void cleanup()
    {
        ServiceLocator::instance().clear();
        AppClipboard::setHandlerForTesting({});
        FileRevealer::setHandlerForTesting({});
        LinkOpener::setHandlerForTesting({});
    }

    void saveWritesIntoTheDocumentsAndNeverReplaces()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(AppPaths::exportDir(), folder);
        // The folder is named although it is absent, so the first save below has to create it.
        QVERIFY(!QDir(folder).exists());
        const QString name = QStringLiteral("课程表_202612.xlsx");
        const QString first = await(SaveFileMobile::save("first", name));
        QCOMPARE(first, QDir(folder).filePath(name));
        QCOMPARE(fileOutputRead(first), QByteArray("first"));
        // The number goes before the extension and starts at 2, so the file keeps its kind and the
        // first one keeps its plain name.
        const QString second = await(SaveFileMobile::save("second", name));
        QCOMPARE(second, QDir(folder).filePath(QStringLiteral("课程表_202612 (2).xlsx")));
        // Numbered past a file the tutor put there, and past a link that leads nowhere.
        QVERIFY(QFile::link(QDir(folder).filePath(QStringLiteral("gone")), QDir(folder).filePath(QStringLiteral("课程表_202612 (3).xlsx"))));
        // The name with (3) belongs to a link whose target does not exist. A check that follows
        // links would call that name free, so the expected (4) proves that the link itself counts
        // as taken.
        const QString fourth = await(SaveFileMobile::save("fourth", name));
        QCOMPARE(fourth, QDir(folder).filePath(QStringLiteral("课程表_202612 (4).xlsx")));
        QCOMPARE(fileOutputRead(first), QByteArray("first"));
        QCOMPARE(fileOutputRead(second), QByteArray("second"));
        QCOMPARE(fileOutputRead(fourth), QByteArray("fourth"));
        // Nothing half-written is left beside them.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 4);
        // Writing through the link would have created its target. The four entries counted above
        // are the three saves and the link, which Qt lists only because the filter includes
        // `System`.
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("gone"))));
        // Without a documents folder but with downloads, the downloads.
        QDir(folder).removeRecursively();
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QVERIFY(QDir().mkpath(downloads));
        QCOMPARE(AppPaths::exportDir(), downloads);
        // With the downloads gone as well, `exportDir` falls back to naming the documents folder,
        // which the other tests expect.
        QDir(downloads).removeRecursively();
    }

    void savedAtAChosenPathReplacesAndIsPrivate()
    {
        // The save dialog asked before replacing: the chosen path is written whole, owner-only.
        const QString path = fileOutputWrite(QDir::home().filePath(QStringLiteral("mine/data.json")), "old");
        // The path comes back unchanged, with no number added as `save` would do for a taken name.
        QCOMPARE(await(SaveFileMobile::saveAt(path, "new")), path);
        QCOMPARE(fileOutputRead(path), QByteArray("new"));
        // Masking leaves just the read bits of group and others. Mode 0600 gives an empty set and
        // passes, while 0644 would leave both bits and fail.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        // `saveAt` does not create missing folders, unlike `save`, which makes the export folder.
        // The error reaches the test as an exception thrown out of `await`.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            await(SaveFileMobile::saveAt(QDir::home().filePath(QStringLiteral("no/such/folder/x.json")), "x")));
    }

    void announceSaysWhereWithAWayToTheFolder()
    {
        auto overlay = std::make_shared<RecordingOverlay>();
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
        QStringList revealed;
        FileRevealer::setHandlerForTesting([&](const QString &path) { revealed << path; });
        const QString path = QDir::home().filePath(QStringLiteral("Documents/a.xlsx"));
        // Without a heading the toast is the "saved to" line alone; with one, the heading comes
        // first and that line follows after a line break. The recorder writes the button's label
        // after a "|".
        SaveFileMobile::announce(path);
        SaveFileMobile::announce(path, QStringLiteral("个人信息文件已生成"));
        QCOMPARE(overlay->events, (QStringList{QStringLiteral("toast:已保存到：") + path + QStringLiteral("|打开文件夹"),
                                               QStringLiteral("toast:个人信息文件已生成\n已保存到：") + path + QStringLiteral("|打开文件夹")}));
        // Announcing must not open anything by itself. Running the stored toast action stands for
        // the button press, and it reveals the file's path exactly once.
        QVERIFY(revealed.isEmpty());
        overlay->lastAction();
        QCOMPARE(revealed, QStringList{path});
    }

    // Each row is a name that `save` must reject outright rather than repair; repairing is the
    // work of `FileNameCleaner`, tested further down.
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
        QTest::newRow("hidden") << QStringLiteral(".profile.xlsx");
        // The override makes what follows it display from right to left, so this name, really
        // ending in ".exe", would be shown as "invoiceexe.xlsx".
        QTest::newRow("right-to-left override") << QStringLiteral("invoice") + QChar(0x202E) + QStringLiteral("xslx.exe");
    }

    void saveRefusesUnsafeNames()
    {
        QFETCH(QString, name);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(SaveFileMobile::save("x", name)));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(!QFileInfo::exists(QDir(data).filePath(QStringLiteral("escape.xlsx"))));
        // The folder is still absent, which shows that the name is checked before anything is
        // created on disk.
        QVERIFY(!QDir(AppPaths::exportDir()).exists());
    }

    void saveReportsAFailedWrite()
    {
        // A file where the folder should be.
        const QString folder = AppPaths::exportDir();
        // A plain file occupies the folder's path, so the folder cannot be created and the save
        // has to throw. `init` removes this file before the next test.
        fileOutputWrite(folder, "in the way");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(SaveFileMobile::save("x", QStringLiteral("a.xlsx"))));
    }

    // Here unsafe parts are removed and the rest is kept, so the expected text is what remains,
    // which may be nothing.
    void cleanerKeepsLettersOfEveryScript_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("chinese name") << QStringLiteral("张小明") << QStringLiteral("张小明");
        QTest::newRow("separators") << QStringLiteral("a/b\\c") << QStringLiteral("abc");
        // Dropping the slashes leaves "....etc", and the leading dots go as well.
        QTest::newRow("parent") << QStringLiteral("../../etc") << QStringLiteral("etc");
        // Without its slash this becomes "..", so dots have to be judged after the separators are
        // gone. Nothing remains.
        QTest::newRow("dots joined by removal") << QStringLiteral("./.") << QString();
        QTest::newRow("hidden") << QStringLiteral(".bashrc") << QStringLiteral("bashrc");
        // The delete character, 0x7F, lies apart from the control characters below 0x20 and needs
        // its own check.
        QTest::newRow("controls") << QStringLiteral("a\tb\r\nc") + QChar(0x7F) << QStringLiteral("abc");
        QTest::newRow("spaces and dots kept") << QStringLiteral("My class v1.2") << QStringLiteral("My class v1.2");
        QTest::newRow("direction marks") << QStringLiteral("张\u202E三\u200E\u200F\u061C\u202A\u202D\u2066\u2069.x")
                                         << QStringLiteral("张三.x");
        // Joiners shape emoji and scripts; they stay.
        QTest::newRow("joiner kept") << QStringLiteral("👩\u200D🏫") << QStringLiteral("👩\u200D🏫");
    }

    void cleanerKeepsLettersOfEveryScript()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(FileNameCleaner::clean(text), cleaned);
        // What the cleaner returns has to pass the safety check too. An empty result is exempt,
        // since `save` refuses an empty name and the caller needs another one.
        QVERIFY(cleaned.isEmpty() || FileNameCleaner::isSafe(cleaned));
    }

    // The limit of 200 counts UTF-8 bytes with the extension included, so the cut depends on the
    // script and not on the number of characters.
    void longNamesAreCutToWholeCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fitted");
        // U+5F20 takes three bytes in UTF-8, so 80 of them are 240 bytes. In the rows below, 65 of
        // them with ".xlsx" make 195 + 5 = 200, and 60 with four emoji and ".png" make 180 + 16 +
        // 4 = 200.
        const QString han80 = QString(80, QChar(0x5F20));
        QTest::newRow("short stays") << QStringLiteral("张三_20261101_课程记录.xlsx") << QStringLiteral("张三_20261101_课程记录.xlsx");
        // 66 Chinese characters (198 bytes) and ".xlsx" would pass 200: 65 stay.
        QTest::newRow("80 chinese") << han80 + QStringLiteral(".xlsx") << QString(65, QChar(0x5F20)) + QStringLiteral(".xlsx");
        // A character outside the basic plane is four bytes and never halved.
        QTest::newRow("surrogate pairs") << QString(60, QChar(0x5F20)) + QStringLiteral("😀😀😀😀😀😀") + QStringLiteral(".png")
                                        << QString(60, QChar(0x5F20)) + QStringLiteral("😀😀😀😀") + QStringLiteral(".png");
        // A letter with its combining mark stays together.
        QTest::newRow("combining mark") << QString(195, u'a') + QStringLiteral("e\u0301e\u0301.json")
                                       << QString(195, u'a') + QStringLiteral(".json");
        // With no extension to keep, the whole 200 bytes go to the name.
        QTest::newRow("no extension") << QString(250, u'b') << QString(200, u'b');
    }

    void longNamesAreCutToWholeCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, fitted);
        const QString result = FileNameCleaner::fit(name);
        QCOMPARE(result, fitted);
        // Measured in bytes, as `size()` on the string itself would count UTF-16 units and let a
        // Chinese name of three times the limit pass.
        QVERIFY(result.toUtf8().size() <= FileNameCleaner::maxNameBytes);
    }

    void longStudentNameIsSavedCut()
    {
        // A name the file system would refuse ("File name too long") is saved cut, its kind kept.
        const QString path = await(SaveFileMobile::save("PK", QString(90, QChar(0x674E)) + QStringLiteral("_课程记录.xlsx")));
        // The full name is 270 + 13 + 5 = 288 bytes. The cut takes the suffix before the extension
        // along with 25 of the 90 characters, leaving 195 + 5 = 200.
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).fileName(), QString(65, QChar(0x674E)) + QStringLiteral(".xlsx"));
    }

    // A share copies, says so and offers the folder: nothing opens until the tutor asks.
    void desktopShareCopiesFilesAndTextAndOffersTheFolder()
    {
        auto overlay = std::make_shared<RecordingOverlay>();
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
        const QString picture = fileOutputWrite(QDir::home().filePath(QStringLiteral("p.png")), fileOutputPng());
        const QString book = fileOutputWrite(QDir::home().filePath(QStringLiteral("b.xlsx")), "PK");
        std::unique_ptr<QMimeData> copied;
        // The handler receives ownership of the data, and moving it into `copied` keeps it alive
        // for the checks after the share has returned.
        AppClipboard::setHandlerForTesting([&](std::unique_ptr<QMimeData> data) { copied = std::move(data); });
        QStringList revealed;
        FileRevealer::setHandlerForTesting([&](const QString &path) { revealed << path; });
        DesktopShareService desktop;

        // One clipboard entry carries both forms: the file as a local URL and the message as plain
        // text.
        await(desktop.share({book}, QStringLiteral("我的课程表"), {}));
        QVERIFY(copied);
        QCOMPARE(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(book)});
        QCOMPARE(copied->text(), QStringLiteral("我的课程表"));
        QVERIFY(!copied->hasImage());
        QVERIFY(revealed.isEmpty());
        // The expected toast is built from the same localized texts as the real one, so the check
        // holds in whichever language the test runs.
        QCOMPARE(overlay->events, QStringList{QStringLiteral("toast:") + L()->shareCopiedToClipboard() + u'\n'
                                              + L()->fileSavedTo(QDir::toNativeSeparators(book)) + u'|'
                                              + L()->fileOpenFolder()});
        overlay->lastAction();
        QCOMPARE(revealed, QStringList{book});

        // A picture is put on the clipboard as image data besides its URL, so it can be pasted
        // into programs that take no files. The second share replaces what `copied` held.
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
        // The file is checked before the clipboard is touched, so a failed share leaves the user's
        // earlier clipboard content alone.
        QCOMPARE(copies, 0);
        // Nor is anything shown when the clipboard fails.
        const QString book = fileOutputWrite(QDir::home().filePath(QStringLiteral("b.xlsx")), "PK");
        // The clipboard's own error has to come out of `share` rather than be swallowed.
        AppClipboard::setHandlerForTesting([](std::unique_ptr<QMimeData>) { throw std::runtime_error("busy"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(desktop.share({book}, QString(), {})));
        QVERIFY(revealed.isEmpty());
    }

    void desktopExportsOnlyOfferTheFolder()
    {
        // A saved workbook or personal-data file is announced with its folder offered: nothing
        // goes to the clipboard and no folder opens until the tutor presses the toast's button.
        auto overlay = std::make_shared<RecordingOverlay>();
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
        int copies = 0;
        AppClipboard::setHandlerForTesting([&](std::unique_ptr<QMimeData>) { ++copies; });
        QStringList revealed;
        FileRevealer::setHandlerForTesting([&](const QString &path) { revealed << path; });

        // The bytes are only written to disk, so two letters are enough in place of a real
        // workbook.
        std::function<QByteArray()> build = [] { return QByteArray("PK"); };
        const std::optional<QString> book
            = await(WorkbookExport::saveBytes(build, QStringLiteral("课程表_202612.xlsx"), QStringLiteral("导出中")));
        QVERIFY(book);
        // The last argument turns a failure text into the message to show; here it passes the text
        // through, and the empty error list below shows that no failure was reported.
        await(WorkbookExport::share(*book, QStringLiteral("我的课程表"), [](const QString &failure) { return failure; }));
        const QString chosen = QDir::home().filePath(QStringLiteral("personal_data_20261216.json"));
        await(PersonalDataExportService::share({"{}", QStringLiteral("personal_data_20261216.json")}, chosen));
        QVERIFY(QFileInfo::exists(chosen));
        QCOMPARE(copies, 0);
        QVERIFY(revealed.isEmpty());
        QVERIFY(overlay->errors().isEmpty());
        // The toast is searched for because the list may hold other events of the export as well.
        QVERIFY(overlay->events.contains(QStringLiteral("toast:") + L()->fileSavedTo(QDir::toNativeSeparators(*book))
                                         + u'|' + L()->fileOpenFolder()));
        // The stored action still belongs to the workbook, although the personal-data file was
        // written after it.
        overlay->lastAction();
        QCOMPARE(revealed, QStringList{*book});
    }

    void revealerOpensTheFolderWithoutAFileManager()
    {
        // No session bus: the folder opens through the link opener, no program is started.
        QList<QUrl> opened;
        // Returning true reports the link as opened, so no real program is needed.
        LinkOpener::setHandlerForTesting([&](const QUrl &url) {
            opened << url;
            return true;
        });
        const QString book = fileOutputWrite(QDir::home().filePath(QStringLiteral("out/b.xlsx")), "PK");
        FileRevealer::reveal(book);
        // The reveal may finish after the call returns, so the comparison is retried until it
        // holds or times out. The URL is that of the folder, not of the file.
        QTRY_COMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QDir::home().filePath(QStringLiteral("out")))});
    }

    void anchorWithoutAWindow()
    {
        // With no window to measure, a fixed rectangle of 2 by 2 is used, centred on (200, 799).
        QCOMPARE(PersonalDataExportService::sharePositionOrigin(), QRectF(199, 798, 2, 2));
    }
};

// A main of its own is needed because the bus address has to be set before the application object
// exists and anything can connect to the session bus. The address leads nowhere, so `reveal` has
// to take its folder route.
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
