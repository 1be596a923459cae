// A start with 200 stored writes of unknown outcome: how many of them the service is asked
// about before the tutor's first read is answered (target: no more than are asked at once),
// and in how many event-loop turns the screens hear of the settlements and the figures are
// asked to be read again (target: one each). Counts, which a loaded machine does not change.
#include "core/app/frame_prefs.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_keys.h"
#include "core/service/storage_service.h"
#include "test_env.h"
#include "test_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>
#include <cstdio>

namespace {
// Seeds UnsettledWrites with pending writes, then posts one read through RequestClient while those
// writes are being settled against the same TestService. Request handlers and event-bus listeners
// add to plain counters in main, which unsettledBenchWait lets advance by turning the event loop.
// Order matters: the log is cleared and the listeners attached before resume(), so the counts
// cover only the simulated start. A timeout or a wrong number of applied writes exits with 1
// before any ratio is printed.
constexpr int storedCount = 200;

[[noreturn]] void unsettledBenchFail(const char *what)
{
    std::fprintf(stderr, "bench_unsettled_start: %s\n", what);
    std::exit(1);
}

// Tests done() before turning the loop, so a condition that already holds returns at once. The
// limit is checked between passes, and a pass may run events for about 20 ms or longer, so limitMs
// can be overrun slightly.
void unsettledBenchWait(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limitMs)
            unsettledBenchFail("timed out");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestService service;
    if (!service.start())
        unsettledBenchFail("the loopback service did not start");
    qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
    RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
    const QString write = QStringLiteral("paymentRecord/submit");
    const QString read = QStringLiteral("userInfo");
    int applied = 0;
    // Counts each request, repeats included, so a write sent twice shows in the final comparison.
    service.on(write, [&applied](const TestService::Request &) { return TestService::envelope(++applied); });
    service.on(read, [](const TestService::Request &) { return TestService::envelope(QJsonObject{{QStringLiteral("id"), 1}}); });

    const std::shared_ptr<StorageService> storage = TestEnv::putFreshStorage();
    TestEnv::await(storage->setString(FramePrefs::userToken, QStringLiteral("token-bench")));
    TestEnv::await(storage->setString(FramePrefs::userId, QStringLiteral("bench")));
    WriteKeys::instance().setServiceHonoursKeys(true);

    UnsettledWrites &writes = UnsettledWrites::instance();
    // The long pause holds during seeding; it is cut to 1 just before resume().
    writes.setPauseForTesting(600000);
    for (int index = 0; index < storedCount; ++index) {
        UnsettledWrite stored;
        stored.key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        stored.path = write;
        // Each write gets its own member: index 7 gives memberId s7 and record member:s7, so no
        // two share a record.
        const QString member = QStringLiteral("s%1").arg(index);
        stored.body = QJsonDocument(QJsonObject{{QStringLiteral("memberId"), member}, {QStringLiteral("lessonHour"), 1}})
                          .toJson(QJsonDocument::Compact);
        stored.records = {QStringLiteral("member:") + member};
        writes.add(stored);
    }
    // A new start: the stored writes are taken up with the tutor's first read beside them.
    writes.resetForTesting();
    service.clearLog();

    int settledTurns = 0;
    int figureTurns = 0;
    bool settledThisTurn = false;
    bool figuresThisTurn = false;
    EventBus::bus().on(Events::writeSettled, [&](const QVariant &) {
        // The first event sets the flag and counts; the zero timer clears it on a later pass. Ten
        // settlements announced together count as 1, spread over three passes as 3.
        if (!std::exchange(settledThisTurn, true)) {
            ++settledTurns;
            QTimer::singleShot(0, [&] { settledThisTurn = false; });
        }
    });
    EventBus::bus().on(Events::refreshStatistics, [&](const QVariant &) {
        if (!std::exchange(figuresThisTurn, true)) {
            ++figureTurns;
            QTimer::singleShot(0, [&] { figuresThisTurn = false; });
        }
    });

    writes.setPauseForTesting(1);
    writes.resume();
    bool readAnswered = false;
    int askedBeforeRead = -1;
    // The lambda captures nothing because its temporary dies with this statement, while parameters
    // live on in the coroutine's frame.
    [](QString path, bool *answered) -> QCoro::Task<void> {
        co_await RequestClient::instance().post(std::move(path));
        *answered = true;
    }(read, &readAnswered);
    unsettledBenchWait([&] {
        // Sampled once, on the first check after the answer; -1 means not yet taken.
        if (readAnswered && askedBeforeRead < 0)
            askedBeforeRead = int(service.requestsTo(write).size());
        return readAnswered;
    }, 30000);
    unsettledBenchWait([&] { return writes.isEmpty(); }, 120000);
    // One more pass runs what the last settlement left queued, before the counters are read.
    QCoreApplication::processEvents();
    if (applied != storedCount)
        unsettledBenchFail("not every stored write was settled once");

    std::printf("unsettled_start: %d stored writes; asked before the tutor's read was answered: %d; "
                "turns telling the screens: %d; turns asking for the figures: %d\n",
                storedCount, askedBeforeRead, settledTurns, figureTurns);
    // Measured count first, then its allowance.
    std::printf("ratio unsettled_start_asked_ahead %d %d\n", askedBeforeRead, UnsettledWrites::askAtOnce);
    std::printf("ratio unsettled_start_screen_turns %d 1\n", settledTurns);
    std::printf("ratio unsettled_start_figure_turns %d 1\n", figureTurns);
    return 0;
}
