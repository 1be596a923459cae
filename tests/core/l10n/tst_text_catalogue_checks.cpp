/*
 * Runs the text generator as a separate process on small catalogues written to a temporary folder,
 * then judges it by exit code and error output. Fixtures mostly come from a one-key template in
 * which the key line and the Chinese text can vary, so a row holds one known defect. A faulty
 * catalogue must fail with a message that names the key, and a sound one must pass.
 */
#include "test_registry.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The build step must refuse a faulty catalogue; these run the generator on small fixtures.
class TestTextCatalogueChecks : public QObject {
    Q_OBJECT

    static QString entry(const QString &key, const QString &zh = QStringLiteral("\"z\""))
    {
        // The Chinese text goes in as it stands, so the caller supplies the quotes: passing two
        // quote characters gives an empty text, while the other four languages stay filled.
        return key + QStringLiteral("\n  zh: ") + zh + QStringLiteral("\n  zh_Hant: \"h\"\n  en: \"e\"\n  ja: \"j\"\n  ko: \"k\"\n");
    }

    static std::pair<int, QString> generate(const QStringList &catalogues)
    {
        // The folder is deleted when this goes out of scope, so the generator has to be waited for
        // before the function returns.
        QTemporaryDir dir;
        QStringList args{QStringLiteral(KESTROVA_TEXT_GENERATOR), QStringLiteral("--out"), dir.filePath(QStringLiteral("out"))};
        for (int i = 0; i < catalogues.size(); ++i) {
            const QString path = dir.filePath(QStringLiteral("c%1.texts").arg(i));
            QFile file(path);
            // A fixture that cannot be written fails either test: the accepting one on the code
            // -1, the refusing one on the message missing from the empty error text.
            if (!file.open(QIODevice::WriteOnly))
                return {-1, QString()};
            // The file closes at the end of each pass, which puts the buffered text on disk before
            // the generator starts.
            file.write(catalogues[i].toUtf8());
            args << path;
        }
        QProcess process;
        process.start(QStringLiteral("/usr/bin/python3"), args);
        process.waitForFinished();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

private Q_SLOTS:
    void refusesFaultyCatalogues_data()
    {
        QTest::addColumn<QStringList>("catalogues");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing language")
            << QStringList{QStringLiteral("aKey\n  zh: \"z\"\n  zh_Hant: \"h\"\n  en: \"e\"\n  ja: \"j\"\n")}
            << QStringLiteral("aKey: no ko text");
        QTest::newRow("empty text") << QStringList{entry(QStringLiteral("aKey"), QStringLiteral("\"\""))}
                                    << QStringLiteral("aKey [zh] is empty");
        QTest::newRow("placeholder not declared")
            << QStringList{entry(QStringLiteral("aKey(n: int)"), QStringLiteral("\"{m}\""))}
            << QStringLiteral("aKey [zh]: placeholders ['m'] differ from arguments ['n']");
        QTest::newRow("argument not used")
            << QStringList{entry(QStringLiteral("aKey(n: int)"))}
            << QStringLiteral("aKey [zh]: placeholders [] differ from arguments ['n']");
        // With "fixed" the declared argument is not filled in, so the expected list is empty and
        // {n} counts as a placeholder too many.
        QTest::newRow("fixed text with placeholder")
            << QStringList{entry(QStringLiteral("aKey(n: int) fixed"), QStringLiteral("\"{n}\""))}
            << QStringLiteral("aKey [zh]: placeholders ['n'] differ from arguments []");
        // Each of the two files is sound alone; the fault appears when they are read together.
        QTest::newRow("repeated across catalogues")
            << QStringList{entry(QStringLiteral("aKey")), entry(QStringLiteral("aKey"))}
            << QStringLiteral("aKey repeats the key");
    }
    void refusesFaultyCatalogues()
    {
        QFETCH(QStringList, catalogues);
        QFETCH(QString, message);
        const auto [exitCode, errors] = generate(catalogues);
        QVERIFY2(exitCode != 0, qPrintable(errors));
        // The exit code alone would let a row pass on some other failure, so the message has to
        // match too.
        QVERIFY2(errors.contains(message), qPrintable(errors));
    }

    void acceptsSoundCatalogue()
    {
        // Covers what must be let through: separate English plural forms, the bare word empty, and
        // a text of one space, in contrast to the refused "".
        const QString sound = QStringLiteral(
            "aKey(n: int)\n  zh: \"{n}\"\n  zh_Hant: \"{n}\"\n  en.one: \"{n} x\"\n  en.other: \"{n} xs\"\n"
            "  ja: \"{n}\"\n  ko: \"{n}\"\nbKey\n  zh: \"z\"\n  zh_Hant: \"h\"\n  en: \"e\"\n  ja: empty\n  ko: \" \"\n");
        // Adds plural=n to the key line of aKey and joins the bKey part back on unchanged, so the
        // generator sees "aKey(n: int) plural=n".
        const auto [exitCode, errors] = generate({sound.left(sound.indexOf(QStringLiteral("bKey"))).replace(
                                                      QStringLiteral("aKey(n: int)"), QStringLiteral("aKey(n: int) plural=n"))
                                                  + sound.mid(sound.indexOf(QStringLiteral("bKey")))});
        QVERIFY2(exitCode == 0, qPrintable(errors));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestTextCatalogueChecks)
#include "tst_text_catalogue_checks.moc"
