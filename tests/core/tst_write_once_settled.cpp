// Every write whose answer came too late is settled by the app on its own, exactly once, by
// asking again with its key (after a restart: tst_write_once_restarted).
#include "test_registry.h"
#include "write_once_table.h"

#include <QTest>

class TestWriteOnceSettled : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { WriteOnceTable::writeOnceCleanup(); }

    void everyLostWriteIsSettledOnce_data()
    {
        WriteOnceTable::writeOnceRows(
            {{QStringLiteral("settled"), QStringLiteral("answer too late, settled by the app")}});
    }
    void everyLostWriteIsSettledOnce()
    {
        QFETCH(QString, write);
        QFETCH(QString, fault);
        WriteOnceTable::writeOnceCheck(write, fault);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestWriteOnceSettled)
#include "tst_write_once_settled.moc"
