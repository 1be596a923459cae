#include "test_registry.h"
#include "assembled_app.h"
#include "core/app/app_shutdown.h"
#include "core/http/direct_client.h"
#include "core/util/workbook_export.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
struct AssembledExitOutcome {
    bool requestEnded = false;
    bool directEnded = false;
    bool exportEnded = false;
    std::optional<QString> saved;
};

QCoro::Task<void> assembledExitRequest(std::shared_ptr<AssembledExitOutcome> outcome)
{
    try {
        co_await RequestClient::instance().get<QJsonValue>(u"exit/held"_s);
    } catch (const std::exception &) {
    }
    outcome->requestEnded = true;
}

// A call on a network manager of its own, made for it alone.
QCoro::Task<void> assembledExitDirect(std::shared_ptr<AssembledExitOutcome> outcome)
{
    co_await DirectClient::post(u"exit/direct"_s);
    outcome->directEnded = true;
}

QCoro::Task<void> assembledExitExport(std::shared_ptr<AssembledExitOutcome> outcome, std::function<QByteArray()> build)
{
    outcome->saved = co_await WorkbookExport::saveBytes(std::move(build), u"退出时的导出.xlsx"_s, u"导出中"_s);
    outcome->exportEnded = true;
}

// The threads of this process whose name begins so (a Qt thread is named after its object).
int assembledExitThreads(const QByteArray &prefix)
{
    int count = 0;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + u"/comm"_s));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith(prefix))
            ++count;
    }
    return count;
}

// Whether those threads are gone within the time: a joined thread's system thread ends a
// moment after it, and nothing is run meanwhile.
bool assembledExitThreadsEnd(const QByteArray &prefix)
{
    for (int waited = 0; waited < 5000; waited += 10) {
        if (assembledExitThreads(prefix) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

// The app quits while it works: requests held by the service and an export's worker-thread job
// still running. Everything ends, in order, before the application object goes; the end of
// this program (one test) is that object's destruction, which the sanitizer build watches.
class TestAssembledExit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quitsWithRequestsInFlightAndAWorkerJobRunning()
    {
        AssembledApp app;
        app.members->addStudent({u"1"_s, u"王小明"_s, 0xFF4CAF50, 20, 6});
        app.start();
        TestService::Reply held = TestService::envelope(QJsonObject());
        held.hold = true;
        // The students tab's list, a call of the shared client and one of a manager of its own,
        // all unanswered.
        app.service.script(u"member/getMembersV2"_s, held);
        app.service.script(u"exit/held"_s, held);
        app.service.script(u"exit/direct"_s, held);
        app.openTab(AssembledApp::students);
        auto outcome = std::make_shared<AssembledExitOutcome>();
        auto request = assembledExitRequest(outcome);
        auto direct = assembledExitDirect(outcome);
        QTRY_COMPARE(app.service.heldCount(), 3);

        // An export whose workbook is still being built when the quit comes.
        auto building = std::make_shared<std::atomic<int>>(0);
        const QByteArray book("PK\x03\x04 a workbook");
        auto build = [building, book] {
            *building = 1;
            for (int waited = 0; *building == 1 && waited < 10000; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The quit has begun: the job still runs a while.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return book;
        };
        auto exporting = assembledExitExport(outcome, build);
        QTRY_COMPARE(building->load(), 1);
        QVERIFY(assembledExitThreads("QNetworkAccess") > 0);
        QVERIFY(assembledExitThreads("QThread") > 0);

        // As the program quits: its event loop ends, then its window, then what still runs.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        app.window.reset();
        *building = 2;
        QVERIFY(!outcome->exportEnded);
        AppShutdown::finish();

        QVERIFY(outcome->requestEnded);
        QVERIFY(outcome->directEnded);
        QVERIFY(outcome->exportEnded);
        QVERIFY(outcome->saved);
        QFile saved(*outcome->saved);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), book);
        // No network or worker thread is left to outlive the application.
        QVERIFY(assembledExitThreadsEnd("QNetworkAccess"));
        QVERIFY(assembledExitThreadsEnd("QThread"));
    }
};

KESTROVA_TEST_MAIN(TestAssembledExit)
#include "tst_assembled_exit.moc"
