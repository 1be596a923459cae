// The writes that create or change a practice's records, applied by the service and answered by
// something in between (a gateway's status, a sign-in page, an envelope not naming the write's
// key): never taken for the service's word, and the tutor's retry of the same form keeps the key,
// so the service's records afterwards are those of one clean write.
#include "test_registry.h"
#include "write_once_table.h"

#include <QTest>

class TestWriteOnceRelayed : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { WriteOnceTable::writeOnceCleanup(); }

    void anAnswerNotTheServicesIsRetriedUnderItsKey_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("fault");
        const QStringList writes{QStringLiteral("renewal"), QStringLiteral("add student"), QStringLiteral("new series"),
                                 QStringLiteral("this and later"), QStringLiteral("finish"), QStringLiteral("delete one"),
                                 QStringLiteral("lead added"), QStringLiteral("lead changed")};
        QStringList answers = WriteOnceTable::writeOnceRelayedAnswers().keys();
        answers.sort();
        for (const QString &write : writes)
            for (const QString &answer : std::as_const(answers))
                QTest::newRow(qPrintable(write + QStringLiteral(", ") + answer)) << write << u"relayed "_qs + answer;
    }
    void anAnswerNotTheServicesIsRetriedUnderItsKey()
    {
        QFETCH(QString, write);
        QFETCH(QString, fault);
        WriteOnceTable::writeOnceCheck(write, fault);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestWriteOnceRelayed)
#include "tst_write_once_relayed.moc"
