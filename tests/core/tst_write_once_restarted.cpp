// Every write whose answer came too late and that the app had not settled when it closed is
// settled exactly once after the restart, by asking again with its key.
#include "test_registry.h"
#include "write_once_table.h"

#include <QTest>

class TestWriteOnceRestarted : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { WriteOnceTable::writeOnceCleanup(); }

    void everyLostWriteIsSettledOnceAfterARestart_data()
    {
        WriteOnceTable::writeOnceRows(
            {{QStringLiteral("restarted"), QStringLiteral("answer too late, settled after a restart")}});
    }
    void everyLostWriteIsSettledOnceAfterARestart()
    {
        QFETCH(QString, write);
        QFETCH(QString, fault);
        WriteOnceTable::writeOnceCheck(write, fault);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestWriteOnceRestarted)
#include "tst_write_once_restarted.moc"
