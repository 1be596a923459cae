// After a write whose answer came too late is settled, a later separate action with the same
// content is applied again, as a second clean write would be: the key ends with the settlement.
#include "test_registry.h"
#include "write_once_table.h"

#include <QTest>

class TestWriteOnceSeparate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { WriteOnceTable::writeOnceCleanup(); }

    void aSeparateActionIsAppliedAgain_data()
    {
        WriteOnceTable::writeOnceRows(
            {{QStringLiteral("separate"), QStringLiteral("answer too late, then a separate action of the same content")}});
    }
    void aSeparateActionIsAppliedAgain()
    {
        QFETCH(QString, write);
        QFETCH(QString, fault);
        WriteOnceTable::writeOnceCheck(write, fault);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestWriteOnceSeparate)
#include "tst_write_once_separate.moc"
