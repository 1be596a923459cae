// Which links the desktop can open: web links always, other schemes when the desktop's own
// query names a default program, asked of a stand-in xdg-mime put first on the PATH.
#include "test_registry.h"
#include "core/app/link_opener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Puts a small shell script named xdg-mime in front of the PATH, lets LinkOpener run it, and reads
// back from a file which questions were asked. The script finds its answers in a second file,
// written anew for each row.
class TestLinkOpener : public QObject {
    Q_OBJECT

    QTemporaryDir bin;
    // The PATH as it was, put back at the end and also kept behind the script's folder so that the
    // script can find its own tools.
    QByteArray path;

    QString askedFile() const { return bin.filePath(QStringLiteral("asked")); }
    QStringList asked() const
    {
        // The script creates the file on its first call, so a file that cannot be opened means
        // that no question was asked.
        QFile file(askedFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(bin.isValid());
        // Each call's arguments on a line of their own; a program only for the schemes in "handled".
        QFile script(bin.filePath(QStringLiteral("xdg-mime")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // For tel the line written is 3|query default x-scheme-handler/tel, the count showing that
        // the type came as one argument. The scheme is what remains once the prefix is stripped,
        // and it must match a whole line of the list; without a match the script ends with success
        // and prints nothing.
        script.write("#!/bin/sh\n"
                     "dir=$(dirname \"$0\")\n"
                     "echo \"$#|$*\" >>\"$dir/asked\"\n"
                     "[ \"$1 $2\" = \"query default\" ] || exit 1\n"
                     "grep -qx \"${3#x-scheme-handler/}\" \"$dir/handled\" 2>/dev/null || exit 0\n"
                     "echo org.example.Dialer.desktop\n");
        // Closed before it is run: the text has to be on disk, and a file still open for writing
        // cannot be executed.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    }
    void cleanupTestCase() { qputenv("PATH", path); }
    void init()
    {
        // Without this a row would also read the questions of the row before it.
        QFile::remove(askedFile());
        QFile::remove(bin.filePath(QStringLiteral("handled")));
    }

    void desktopDecides_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("handled");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QStringList>("queries");
        const QStringList telQuery{QStringLiteral("3|query default x-scheme-handler/tel")};
        QTest::newRow("tel with a dialer") << "tel:+86(138)0013-8000" << "tel" << true << telQuery;
        QTest::newRow("tel without one") << "tel:13800138000" << "mailto" << false << telQuery;
        QTest::newRow("scheme in capitals") << "TEL:13800138000" << "tel" << true << telQuery;
        QTest::newRow("weixin") << "weixin://" << "weixin" << true
                                << QStringList{QStringLiteral("3|query default x-scheme-handler/weixin")};
        QTest::newRow("web, never asked") << "https://example.com/a" << "" << true << QStringList{};
        QTest::newRow("no scheme, never asked") << "13800138000" << "tel" << false << QStringList{};
    }
    void desktopDecides()
    {
        QFETCH(QString, link);
        QFETCH(QString, handled);
        QFETCH(bool, canOpen);
        QFETCH(QStringList, queries);
        QFile list(bin.filePath(QStringLiteral("handled")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(handled.toUtf8() + '\n');
        list.close();
        QCOMPARE(LinkOpener::canOpen(QUrl(link)), canOpen);
        QCOMPARE(asked(), queries);
    }

    void withoutTheQueryProgramNothingButTheWeb()
    {
        // No folder of the PATH holds the program now, neither the script nor a real one.
        qputenv("PATH", "/nonexistent");
        QVERIFY(!LinkOpener::canOpen(QUrl(QStringLiteral("tel:13800138000"))));
        QVERIFY(LinkOpener::canOpen(QUrl(QStringLiteral("http://example.com"))));
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    }

    void testsSayWhichSchemesHaveAProgram()
    {
        QStringList seen;
        LinkOpener::setSchemeHandlerQueryForTesting([&seen](const QString &scheme) {
            seen << scheme;
            return scheme == QLatin1String("tel") ? QStringLiteral("dialer") : QString();
        });
        QVERIFY(LinkOpener::canOpen(QUrl(QStringLiteral("tel:1"))));
        QVERIFY(!LinkOpener::canOpen(QUrl(QStringLiteral("mailto:a@example.com"))));
        // Taken off before seen goes out of scope, since the function holds it by reference.
        LinkOpener::setSchemeHandlerQueryForTesting({});
        QCOMPARE(seen, (QStringList{QStringLiteral("tel"), QStringLiteral("mailto")}));
        QVERIFY(asked().isEmpty());
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestLinkOpener)
#include "tst_link_opener.moc"
