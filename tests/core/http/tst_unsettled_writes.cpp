// Writes whose answer was lost, settled by the app itself: asked again with their key where the
// service honours keys, read back where it does not; kept for their account across a restart
// and a sign-out; and a change to the same record waits for them.
#include "test_registry.h"
#include "bus_recorder.h"
#include "core/app/app_shutdown.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_action.h"
#include "core/http/write_keys.h"
#include "core/http/write_records.h"
#include "core/l10n/app_localizations.h"
#include "core/service/storage_service.h"
#include "core/util/worker_thread.h"
#include "../disk_flushes.h"
#include "recording_overlay.h"
#include "short_answer_limit.h"
#include "test_env.h"
#include "test_service.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QFile>
#include <QTest>

using TestEnv::await;

namespace {
const QString unsettledPath = QStringLiteral("paymentRecord/submit");

// The time of day moved on by what a test skips.
class UnsettledShiftedClock : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch() + shift; }
    qint64 shift = 0;
};

QJsonObject unsettledRenewal(int hours, const QString &member = QStringLiteral("s1"))
{
    return {{QStringLiteral("memberId"), member}, {QStringLiteral("lessonHour"), hours}};
}
} // namespace

class TestUnsettledWrites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(service.start());
        qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
        RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
        service.on(unsettledPath, [this](const TestService::Request &request) {
            if (refuse)
                return TestService::failure(4001, QStringLiteral("课时包已停用"));
            applied.append(QJsonDocument::fromJson(request.body).object().value(u"lessonHour").toInt());
            return TestService::envelope(QJsonObject{{QStringLiteral("id"), int(applied.size())}});
        });
        service.on(QStringLiteral("lesson/updateLessonV2"), [](const TestService::Request &) { return TestService::envelope(true); });
    }

    void init()
    {
        service.clearLog();
        service.setHonoursWriteKeys(true);
        refuse = false;
        applied.clear();
        storage = TestEnv::putFreshStorage();
        signIn(QStringLiteral("u1"));
        QFile::remove(UnsettledWrites::instance().storeFileForTesting());
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(50);
    }

    void cleanup() { UnsettledWrites::instance().resetForTesting(); }

    // The pause before each asking doubles from the first, up to a minute.
    void thePausesGrow()
    {
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(1000);
        const QList<qint64> pauses{writes.pauseMs(0), writes.pauseMs(1), writes.pauseMs(2), writes.pauseMs(5),
                                   writes.pauseMs(6), writes.pauseMs(40)};
        QCOMPARE(pauses, (QList<qint64>{1000, 2000, 4000, 32000, 60000, 60000}));
    }

    // Only the service's own answer settles a write: its envelope with code 0 (naming the key,
    // where keys are honoured) is applied, with another code refused; a page from something in
    // between, an empty or cut body, no code, a proxy's status or a 422 says nothing of it, and
    // an ended session is asked about again later.
    void onlyTheServicesOwnAnswerSettles_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("answerKey");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const int applied = int(WriteVerdict::Kind::applied);
        const int refused = int(WriteVerdict::Kind::refused);
        const int later = int(WriteVerdict::Kind::later);
        const QByteArray key = "k1";
        QTest::newRow("code 0") << 200 << QByteArray(R"({"code":0,"data":1})") << key << applied << QString();
        QTest::newRow("code as text 0") << 200 << QByteArray(R"({"code":"0","data":1})") << key << later << QString();
        QTest::newRow("code 0 naming another key") << 200 << QByteArray(R"({"code":0,"data":1})") << QByteArray("k2") << later << QString();
        QTest::newRow("code 0 naming no key") << 200 << QByteArray(R"({"code":0,"data":1})") << QByteArray() << later << QString();
        QTest::newRow("refused") << 200 << QByteArray(R"({"code":4001,"msg":"课时包已停用"})") << key << refused << u"课时包已停用"_qs;
        QTest::newRow("the service's 500") << 500 << QByteArray(R"({"code":500,"msg":"存储失败"})") << key << refused << u"存储失败"_qs;
        QTest::newRow("session ended") << 200 << QByteArray(R"({"code":10020,"msg":"登录已失效"})") << key << later << QString();
        QTest::newRow("401") << 401 << QByteArray() << key << later << QString();
        QTest::newRow("a sign-in page") << 200 << QByteArray("<html><body>请登录 Wi-Fi</body></html>") << key << later << QString();
        QTest::newRow("empty") << 200 << QByteArray() << key << later << QString();
        QTest::newRow("cut") << 200 << QByteArray("{\"code\":0,\"da") << key << later << QString();
        QTest::newRow("an array") << 200 << QByteArray(R"([{"code":0}])") << key << later << QString();
        QTest::newRow("no code") << 200 << QByteArray(R"({"data":1})") << key << later << QString();
        QTest::newRow("an odd code") << 200 << QByteArray(R"({"code":"ok","data":1})") << key << later << QString();
        QTest::newRow("422") << 422 << QByteArray(R"({"code":422,"msg":"Idempotency-Key 已用于另一个请求"})") << key << later << QString();
        QTest::newRow("a proxy's 500") << 500 << QByteArray("<html>Internal Server Error</html>") << QByteArray() << later << QString();
        QTest::newRow("408") << 408 << QByteArray("<html>Request Timeout</html>") << QByteArray() << later << QString();
        QTest::newRow("429") << 429 << QByteArray("Too Many Requests") << QByteArray() << later << QString();
        QTest::newRow("gateway") << 503 << QByteArray("<html>") << QByteArray() << later << QString();
        QTest::newRow("no answer") << 0 << QByteArray() << QByteArray() << later << QString();
    }
    void onlyTheServicesOwnAnswerSettles()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, answerKey);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const WriteVerdict verdict = WriteVerdict::of(status, body, "k1", answerKey, true);
        QCOMPARE(int(verdict.kind), kind);
        QCOMPARE(verdict.message, message);
    }

    // The same answers over HTTP, to the app's asking and to the action's own retry: none settles
    // the write, which is kept and settled once the service itself answers. A write's own first
    // answer that is not the service's is a lost answer too, never success.
    void anAnswerNotTheServicesKeepsTheWrite_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("answerKey");
        QTest::addColumn<bool>("byRetry");
        QTest::addColumn<bool>("arrived");
        const QByteArray ok = R"({"code":0,"msg":"ok","data":null})";
        struct Answer {
            const char *name;
            int status;
            QByteArray body;
            QByteArray key = {};
        };
        const QList<Answer> answers{
            {"a sign-in page", 200, QByteArray("<html><body>请登录 Wi-Fi</body></html>")},
            {"empty", 200, QByteArray()},
            {"an array", 200, QByteArray(R"([{"code":0}])")},
            {"no code", 200, QByteArray(R"({"data":{"id":1}})")},
            {"an odd code", 200, QByteArray(R"({"code":"ok"})")},
            {"code as text", 200, QByteArray(R"({"code":"0","msg":"ok","data":null})"), TestService::Reply::ownWriteKey},
            {"code 0 naming no key", 200, ok},
            {"code 0 naming another key", 200, ok, "\"another\""},
            {"422", 422, QByteArray(R"({"code":422,"msg":"Idempotency-Key 已用于另一个请求"})")},
            {"a proxy's 500", 500, QByteArray("<html>Internal Server Error</html>")},
            {"a 500 envelope naming no key", 500, QByteArray(R"({"code":500,"msg":"Internal Server Error"})")},
            {"502", 502, QByteArray("<html>Bad Gateway</html>")},
            {"504", 504, QByteArray("<html>Gateway Time-out</html>")},
            {"408", 408, QByteArray("<html>Request Timeout</html>")},
            {"429", 429, QByteArray("Too Many Requests")},
            {"a redirect to a sign-in page", 302, QByteArray()},
            {"cut", 200, QByteArray("{\"code\":0,\"da")},
        };
        for (const Answer &answer : answers) {
            QTest::addRow("asking: %s", answer.name) << answer.status << answer.body << answer.key << false << true;
            QTest::addRow("asking, never arrived: %s", answer.name) << answer.status << answer.body << answer.key << false << false;
            QTest::addRow("retry: %s", answer.name) << answer.status << answer.body << answer.key << true << true;
        }
    }
    void anAnswerNotTheServicesKeepsTheWrite()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, answerKey);
        QFETCH(bool, byRetry);
        QFETCH(bool, arrived);
        QList<QVariantMap> settled;
        const BusRecorder<QVariantMap> recorder(Events::writeSettled, settled);
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(600000);
        WriteAction form;
        loseAnswer(arrived, &form);
        TestService::Reply between = TestService::raw(status, body, "text/html");
        between.writeKey = answerKey;
        if (status == 302)
            between.location = "http://127.0.0.1:1/login";
        service.interpose(unsettledPath, between);
        if (byRetry) {
            bool unknown = false;
            try {
                await(form.run([] { return RequestClient::instance().post(unsettledPath, {.data = unsettledRenewal(3)}); }));
            } catch (const ApiException &raised) {
                unknown = raised.isOutcomeUnknown();
            }
            QVERIFY(unknown);
        } else {
            writes.setPauseForTesting(50);
            QTRY_COMPARE(service.requestsTo(unsettledPath).size(), 2);
            writes.setPauseForTesting(600000);
        }
        QCOMPARE(writes.writes().size(), 1);
        QVERIFY(settled.isEmpty());
        QCOMPARE(applied, arrived ? QList<int>{3} : QList<int>{});
        // Nothing it said taught the app that the service ignores keys.
        QCOMPARE(WriteKeys::instance().serviceHonoursKeys(), std::optional<bool>(true));
        writes.setPauseForTesting(50);
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(settled.first().value(QStringLiteral("outcome")).toInt(), int(UnsettledWrites::Outcome::applied));
        QCOMPARE(applied, QList<int>{3});
        const QStringList keys = service.keysSentTo(unsettledPath);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 1);
    }

    // A write answered at once by a page from something in between never reached the service:
    // its outcome is unknown (not success), and the app's asking applies it once.
    void aFirstAnswerNotTheServicesIsAnUnknownOutcome()
    {
        QList<QVariantMap> settled;
        const BusRecorder<QVariantMap> recorder(Events::writeSettled, settled);
        service.interpose(unsettledPath, TestService::raw(200, QByteArrayLiteral("<html>请登录</html>"), "text/html"));
        bool unknown = false;
        try {
            await(RequestClient::instance().post(unsettledPath, {.data = unsettledRenewal(3)}));
        } catch (const ApiException &raised) {
            unknown = raised.isOutcomeUnknown();
        }
        QVERIFY(unknown);
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(settled.first().value(QStringLiteral("outcome")).toInt(), int(UnsettledWrites::Outcome::applied));
        QCOMPARE(applied, QList<int>{3});
    }

    // The asking waits its pause: never at once after the answer was lost. The asking is the
    // write's last arrival at the service, the one that settles it: on a slow machine the lost
    // request itself may reach the service after the app gave up on it, or the network layer
    // may send it again by itself, and neither is the asking.
    void theAskingWaitsItsPause()
    {
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(800);
        QElapsedTimer clock;
        clock.start();
        QList<qint64> arrivals;
        qint64 keptAt = -1;
        QObject context;
        connect(&writes, &UnsettledWrites::changed, &context, [&] {
            if (!writes.isEmpty() && keptAt < 0)
                keptAt = clock.elapsed();
        });
        connect(&service, &TestService::requestReceived, &context, [&](const QString &path) {
            if (path.endsWith(unsettledPath))
                arrivals << clock.elapsed();
        });
        loseAnswer(true);
        QTRY_VERIFY(writes.isEmpty());
        const auto said = [&] {
            QStringList times;
            for (const qint64 at : std::as_const(arrivals))
                times << QString::number(at);
            return QStringLiteral("kept at %1 ms, arrived at %2 ms").arg(keptAt).arg(times.join(u", "));
        };
        QVERIFY2(keptAt >= 0 && arrivals.size() >= 2, qPrintable(said()));
        // A coarse timer may fire up to a twentieth early.
        QVERIFY2(arrivals.last() - keptAt >= 700, qPrintable(said()));
        QCOMPARE(applied, QList<int>{3});
    }

    // A key is asked about only well inside the day the service keeps it: a write older than
    // that, taken up after the app was closed, is never sent again; its records are read back
    // and the tutor is told which change could not be confirmed.
    void pastTheKeysBoundItIsReadBackNeverSent_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("said");
        // Its own words name the kind: said once.
        QTest::newRow("in its screen's words") << u"续费 · 王小明 · 3 课时"_qs << u"续费 · 王小明 · 3 课时"_qs;
        QTest::newRow("read from its body") << QString() << u"缴费 · 3 课时"_qs;
    }
    void pastTheKeysBoundItIsReadBackNeverSent()
    {
        QFETCH(QString, label);
        QFETCH(QString, said);
        UnsettledShiftedClock clock;
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setClockForTesting(&clock);
        writes.setPauseForTesting(600000);
        WriteAction renewal;
        renewal.describe(label);
        loseAnswer(true, &renewal);
        writes.resetForTesting();
        clock.shift = UnsettledWrites::keyAskBoundMs + 60000;
        writes.setClockForTesting(&clock);
        writes.setPauseForTesting(50);
        QList<QVariantMap> settled;
        const BusRecorder<QVariantMap> recorder(Events::writeSettled, settled);
        writes.resume();
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(settled.first().value(QStringLiteral("outcome")).toInt(), int(UnsettledWrites::Outcome::unknown));
        QCOMPARE(settled.first().value(QStringLiteral("message")).toString(), said);
        QCOMPARE(service.requestsTo(unsettledPath).size(), 1);
        QCOMPARE(applied, QList<int>{3});
    }

    // Many stored writes are asked about a few at a time, and the screens hear of the lot in
    // one turn, with one reading of the figures, once the round is done.
    void storedWritesAreSettledAFewAtATime()
    {
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(600000);
        for (int index = 0; index < 6; ++index)
            loseAnswer(true, nullptr, QStringLiteral("s%1").arg(index + 1));
        writes.resetForTesting();
        service.clearLog();
        TestService::Reply held;
        held.hold = true;
        for (int index = 0; index < 6; ++index)
            service.answerLate(unsettledPath, held);
        QList<QVariantMap> settled;
        const BusRecorder<QVariantMap> recorder(Events::writeSettled, settled);
        int figureReads = 0;
        const auto listener = EventBus::bus().on(Events::refreshStatistics, [&figureReads](const QVariant &) { ++figureReads; });
        writes.setPauseForTesting(20);
        writes.resume();
        QCOMPARE(writes.writes().size(), 6);
        QTRY_COMPARE(service.heldCount(), UnsettledWrites::askAtOnce);
        QTest::qWait(300);
        QCOMPARE(service.requestsTo(unsettledPath).size(), UnsettledWrites::askAtOnce);
        service.releaseHeld();
        QTRY_COMPARE(service.heldCount(), 3);
        QVERIFY(settled.isEmpty());
        service.releaseHeld();
        QTRY_VERIFY(writes.isEmpty());
        QCOMPARE(settled.size(), 6);
        QCOMPARE(figureReads, 1);
        EventBus::bus().off(Events::refreshStatistics, listener);
        QCOMPARE(applied, QList<int>(6, 3));
    }

    // Renewals that settle together are told in one notice naming each, though their pauses
    // would have ended apart: once the service answers one, the others are asked at once. Past
    // three, the first are named with the count.
    void writesSettledTogetherAreToldInOneNotice_data()
    {
        QTest::addColumn<int>("count");
        // The first one's asking answered only after the others settled: told in the order made.
        QTest::addColumn<bool>("firstAnsweredLast");
        QTest::addColumn<QString>("said");
        QTest::newRow("three") << 3 << false << u"续费 · 学生1 · 3 课时；续费 · 学生2 · 3 课时；续费 · 学生3 · 3 课时"_qs;
        QTest::newRow("four") << 4 << false << u"续费 · 学生1 · 3 课时；续费 · 学生2 · 3 课时…（共 4 项）"_qs;
        QTest::newRow("three, the first answered last")
            << 3 << true << u"续费 · 学生1 · 3 课时；续费 · 学生2 · 3 课时；续费 · 学生3 · 3 课时"_qs;
    }
    void writesSettledTogetherAreToldInOneNotice()
    {
        QFETCH(int, count);
        QFETCH(bool, firstAnsweredLast);
        QFETCH(QString, said);
        auto overlay = std::make_shared<RecordingOverlay>();
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(600000);
        for (int index = 1; index <= count; ++index) {
            WriteAction renewal;
            renewal.describe(QStringLiteral("续费 · 学生%1 · 3 课时").arg(index));
            loseAnswer(true, &renewal, QStringLiteral("s%1").arg(index));
        }
        // Only the first is due: the others' pauses end half a second and more after it.
        UnsettledShiftedClock clock;
        clock.shift = writes.writes().first().sentAtMs + 600000 - QDateTime::currentMSecsSinceEpoch();
        writes.setClockForTesting(&clock);
        if (firstAnsweredLast) {
            TestService::Reply held;
            held.hold = true;
            service.answerLate(unsettledPath, held);
        }
        writes.setPauseForTesting(600000);
        if (firstAnsweredLast) {
            QTRY_COMPARE(service.heldCount(), 1);
            // The others' pauses end while it is out: they settle first.
            QTRY_COMPARE(writes.writes().size(), 1);
            QVERIFY(overlay->events.isEmpty());
            service.releaseHeld();
        }
        QTRY_VERIFY(writes.isEmpty());
        QTest::qWait(200);
        QCOMPARE(overlay->events, QStringList{QStringLiteral("success:") + L()->writeSettledAppliedNamed(said)});
        QCOMPARE(applied, QList<int>(count, 3));
        ServiceLocator::instance().remove<LoadingOverlay>();
    }

    // The asking waits behind a request of the tutor's own on the wire.
    void theAskingWaitsBehindTheTutorsRequests()
    {
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(600000);
        loseAnswer(true);
        service.on(QStringLiteral("member/getMembersV2"), [](const TestService::Request &) { return TestService::envelope(QJsonArray()); });
        TestService::Reply held;
        held.hold = true;
        service.answerLate(QStringLiteral("member/getMembersV2"), held);
        bool read = false;
        [](bool *done) -> QCoro::Task<void> {
            co_await RequestClient::instance().post(QStringLiteral("member/getMembersV2"));
            *done = true;
        }(&read);
        QTRY_COMPARE(service.heldCount(QStringLiteral("member/getMembersV2")), 1);
        writes.setPauseForTesting(20);
        QTest::qWait(500);
        QCOMPARE(service.requestsTo(unsettledPath).size(), 1);
        service.releaseHeld();
        QTRY_VERIFY(read);
        QTRY_VERIFY(writes.isEmpty());
        QCOMPARE(service.requestsTo(unsettledPath).size(), 2);
    }

    // The store names students and amounts: the user's alone, in a folder of the user's alone.
    void theStoreIsTheUsersAlone()
    {
        UnsettledWrites::instance().setPauseForTesting(600000);
        loseAnswer(true);
        await(UnsettledWrites::instance().stored());
        const QString file = UnsettledWrites::instance().storeFileForTesting();
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(QFile::exists(file));
        QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(QFileInfo(file).absolutePath()) & others, QFileDevice::Permissions());
    }

    // The store is written off the window's thread, which never waits on the disk for it:
    // neither when a write is kept nor when it settles; a start that finds it as it stands
    // writes nothing.
    void theStoreIsWrittenOffTheWindowThread()
    {
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(600000);
        diskFlushes().listen();
        WriteAction retry;
        loseAnswer(true, nullptr, QStringLiteral("s1"));
        loseAnswer(true, nullptr, QStringLiteral("s2"));
        loseAnswer(true, &retry, QStringLiteral("s3"));
        await(writes.stored());
        // One settles by its retry, and the store is written with the others.
        await(retry.run([] { return RequestClient::instance().post(unsettledPath, {.data = unsettledRenewal(3, QStringLiteral("s3"))}); }));
        QCOMPARE(writes.writes().size(), 2);
        await(writes.stored());
        QVERIFY(QFile::exists(writes.storeFileForTesting()));

        writes.resetForTesting();
        const int jobsBefore = WorkerThread::startedCountForTesting();
        writes.resume();
        await(writes.stored());
        QCOMPARE(writes.writes().size(), 2);
        QCOMPARE(WorkerThread::startedCountForTesting(), jobsBefore);

        writes.setPauseForTesting(50);
        QTRY_VERIFY(writes.isEmpty());
        await(writes.stored());
        QVERIFY(!QFile::exists(writes.storeFileForTesting()));
        const auto [onWindowThread, elsewhere] = diskFlushes().stop();
        QCOMPARE(onWindowThread, 0);
        QVERIFY(elsewhere > 0);
    }

    // A stored write goes again, asked by the app or retried by its action, only once its store
    // is on disk: a crash meanwhile still leaves it known.
    void aStoredWriteGoesAgainOnceOnDisk_data()
    {
        QTest::addColumn<bool>("byRetry");
        QTest::newRow("asked") << false;
        QTest::newRow("retried") << true;
    }
    void aStoredWriteGoesAgainOnceOnDisk()
    {
        QFETCH(bool, byRetry);
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(600000);
        WriteAction form;
        std::optional<QCoro::Task<std::optional<QJsonValue>>> retried;
        {
            const HeldDisk held;
            loseAnswer(true, &form);
            QTRY_VERIFY(diskFlushes().waitingNow() > 0);
            if (byRetry)
                retried = form.run([] { return RequestClient::instance().post(unsettledPath, {.data = unsettledRenewal(3)}); });
            else
                writes.setPauseForTesting(50);
            QTest::qWait(400);
            QCOMPARE(service.requestsTo(unsettledPath).size(), 1);
            QVERIFY(!QFile::exists(writes.storeFileForTesting()));
        }
        if (retried)
            await(std::move(*retried));
        QTRY_VERIFY(writes.isEmpty());
        QCOMPARE(service.requestsTo(unsettledPath).size(), 2);
        QCOMPARE(applied, QList<int>{3});
    }

    // What a write changes, read from its path and the ids its body names: the versions of a
    // path change the same records, a lesson's schedule and students are not what it changes,
    // and a write naming no id changes no record.
    void whatAWriteChanges_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("renewal") << u"paymentRecord/submit"_qs << QJsonObject{{u"memberId"_qs, u"s1"_qs}, {u"lessonHour"_qs, 3}}
                                 << QStringList{u"member:s1"_qs};
        QTest::newRow("edit of one of a series") << u"lessonV3/update"_qs << QJsonObject{{u"id"_qs, 5}, {u"scope"_qs, 0}}
                                                 << QStringList{u"lesson:5"_qs};
        QTest::newRow("a lesson's fields") << u"lesson/updateLessonV2"_qs << QJsonObject{{u"id"_qs, u"5"_qs}}
                                           << QStringList{u"lesson:5"_qs};
        QTest::newRow("an occurrence moved") << u"lesson/exceptDatetimeCreateNewLesson"_qs
                                             << QJsonObject{{u"recurrentLessonId"_qs, u"7"_qs}, {u"newLesson"_qs, QJsonObject{{u"id"_qs, 1}}}}
                                             << QStringList{u"lesson:7"_qs};
        QTest::newRow("a new lesson") << u"lessonV3/addLesson"_qs
                                      << QJsonObject{{u"scheduleId"_qs, u"2"_qs}, {u"memberIds"_qs, QJsonArray{u"s1"_qs}}}
                                      << QStringList();
        QTest::newRow("a payment's price") << u"paymentRecord/updatePrice"_qs << QJsonObject{{u"id"_qs, u"9"_qs}}
                                           << QStringList{u"paymentRecord:9"_qs};
    }
    void whatAWriteChanges()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QStringList, records);
        QCOMPARE(WriteRecords::of(path, body), records);
    }

    // Asked again with its key: the service's kept answer says it was applied, or the write is
    // applied now if it never arrived; either way once. A refusal settles it as not applied.
    void settledByAskingAgain_data()
    {
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("outcome");
        QTest::newRow("applied, its answer lost") << true << false << int(UnsettledWrites::Outcome::applied);
        QTest::newRow("never arrived") << false << false << int(UnsettledWrites::Outcome::applied);
        QTest::newRow("refused when asked") << false << true << int(UnsettledWrites::Outcome::refused);
    }
    void settledByAskingAgain()
    {
        QFETCH(bool, arrived);
        QFETCH(bool, refused);
        QFETCH(int, outcome);
        QList<QVariantMap> settled;
        const BusRecorder<QVariantMap> recorder(Events::writeSettled, settled);
        loseAnswer(arrived);
        QCOMPARE(UnsettledWrites::instance().writes().size(), 1);
        QCOMPARE(UnsettledWrites::instance().writes().first().records, QStringList{QStringLiteral("member:s1")});
        QVERIFY(UnsettledWrites::instance().touches(QStringLiteral("member:s1")));
        refuse = refused;
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(settled.first().value(QStringLiteral("outcome")).toInt(), outcome);
        QCOMPARE(applied.size(), refused ? (arrived ? 1 : 0) : 1);
        const QStringList keys = service.keysSentTo(unsettledPath);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 1);
        QVERIFY(UnsettledWrites::instance().isEmpty());
        await(UnsettledWrites::instance().stored());
        QVERIFY(!QFile::exists(UnsettledWrites::instance().storeFileForTesting()));
    }

    // The answer to the app's own asking is lost too (broken off after its head): still unknown,
    // asked again later, never taken for a refusal.
    void anAskingWhoseAnswerIsLostAsksAgain()
    {
        QList<QVariantMap> settled;
        const BusRecorder<QVariantMap> recorder(Events::writeSettled, settled);
        UnsettledWrites::instance().setPauseForTesting(600000);
        loseAnswer(true);
        TestService::Reply broken = TestService::envelope(QJsonObject());
        broken.delivery = TestService::Reply::Delivery::cutMidBody;
        service.answerLate(unsettledPath, broken);
        UnsettledWrites::instance().setPauseForTesting(50);
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(settled.first().value(QStringLiteral("outcome")).toInt(), int(UnsettledWrites::Outcome::applied));
        QCOMPARE(service.requestsTo(unsettledPath).size(), 3);
        QCOMPARE(applied, QList<int>{3});
    }

    // Where the service ignores keys, sending again could apply the write twice: the screens are
    // told to read back until it can no longer land, then the outcome stays unknown.
    void withoutKeysHonouredItIsReadBackNeverSentAgain()
    {
        UnsettledShiftedClock clock;
        UnsettledWrites::instance().setClockForTesting(&clock);
        service.setHonoursWriteKeys(false);
        WriteKeys::instance().setServiceHonoursKeys(false);
        QList<QVariantMap> readBacks;
        const BusRecorder<QVariantMap> asked(Events::writeReadBack, readBacks);
        QList<QVariantMap> settled;
        const BusRecorder<QVariantMap> recorder(Events::writeSettled, settled);
        loseAnswer(true);
        QTRY_VERIFY(readBacks.size() >= 2);
        QCOMPARE(readBacks.first().value(QStringLiteral("records")).toStringList(), QStringList{QStringLiteral("member:s1")});
        QVERIFY(settled.isEmpty());
        clock.shift = UnsettledWrites::readBackWindowMs + 1;
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(settled.first().value(QStringLiteral("outcome")).toInt(), int(UnsettledWrites::Outcome::unknown));
        QCOMPARE(service.requestsTo(unsettledPath).size(), 1);
    }

    // Kept with the account's data: a new start, or signing out and in again to the same
    // account, takes it up and settles it once; another account never sees or sends it.
    void keptForItsAccountOnly()
    {
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(600000);
        loseAnswer(true);
        await(writes.stored());
        QVERIFY(QFile::exists(writes.storeFileForTesting()));

        writes.resetForTesting();
        QVERIFY(writes.isEmpty());
        writes.setPauseForTesting(600000);
        writes.resume();
        QCOMPARE(writes.writes().size(), 1);

        EventBus::bus().emit(Events::onLogout);
        QVERIFY(writes.isEmpty());
        signIn(QStringLiteral("u2"));
        EventBus::bus().emit(Events::onLogin);
        QVERIFY(writes.isEmpty());
        QTest::qWait(200);
        QCOMPARE(service.requestsTo(unsettledPath).size(), 1);

        // Straight from one account to another, without a sign-out between.
        EventBus::bus().emit(Events::onLogout);
        signIn(QStringLiteral("u1"));
        EventBus::bus().emit(Events::onLogin);
        QCOMPARE(writes.writes().size(), 1);
        signIn(QStringLiteral("u3"));
        writes.setPauseForTesting(50);
        EventBus::bus().emit(Events::onLogin);
        QVERIFY(writes.isEmpty());
        QTest::qWait(200);
        QCOMPARE(service.requestsTo(unsettledPath).size(), 1);

        signIn(QStringLiteral("u1"));
        writes.setPauseForTesting(50);
        EventBus::bus().emit(Events::onLogin);
        QCOMPARE(writes.writes().size(), 1);
        QTRY_VERIFY(writes.isEmpty());
        QCOMPARE(applied, QList<int>{3});
    }

    // A damaged store is set aside, never read as nothing silently nor sent.
    void aDamagedStoreIsSetAside()
    {
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(600000);
        loseAnswer(true);
        await(writes.stored());
        const QString file = writes.storeFileForTesting();
        writes.resetForTesting();
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::WriteOnly));
        stored.write("{\"writes\": [{\"key\": ");
        stored.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable store of unsettled writes")));
        writes.resume();
        QVERIFY(writes.isEmpty());
        QVERIFY(!QFile::exists(file));
        const QStringList aside = QFileInfo(file).dir().entryList({QFileInfo(file).fileName() + u".broken-*"_qs});
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(file).dir().filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("{\"writes\": [{\"key\": "));
    }

    // Another change to a record with an unsettled write waits for it. Applied meanwhile, the
    // change was made from a stale screen and is not sent; refused, the change goes ahead. A
    // write to another record does not wait.
    void aChangeToTheSameRecordWaitsForTheSettlement_data()
    {
        QTest::addColumn<bool>("firstRefused");
        QTest::newRow("the first applied") << false;
        QTest::newRow("the first refused") << true;
    }
    void aChangeToTheSameRecordWaitsForTheSettlement()
    {
        QFETCH(bool, firstRefused);
        UnsettledWrites::instance().setPauseForTesting(600000);
        loseAnswer(firstRefused ? false : true);
        QVERIFY(await(RequestClient::instance().post(QStringLiteral("lesson/updateLessonV2"),
                                                     {.data = QJsonObject{{QStringLiteral("id"), QStringLiteral("9")}}})));

        UnsettledWrites::instance().setPauseForTesting(300);
        UnsettledWrites::instance().resume();
        refuse = firstRefused;
        std::optional<QString> failure;
        try {
            await(RequestClient::instance().post(unsettledPath, {.data = unsettledRenewal(5)}));
        } catch (const ApiException &raised) {
            failure = raised.msg().value_or(QString());
        }
        QVERIFY(UnsettledWrites::instance().isEmpty());
        if (firstRefused) {
            QCOMPARE(failure.value_or(QStringLiteral("sent")), QStringLiteral("课时包已停用"));
            QCOMPARE(service.requestsTo(unsettledPath).size(), 3);
        } else {
            QVERIFY(failure && failure->contains(QStringLiteral("刚刚确认已保存")));
            QCOMPARE(applied, QList<int>{3});
            QCOMPARE(service.requestsTo(unsettledPath).size(), 2);
        }
    }

    // What is still to be written of the store at the quit is written by the shutdown, though
    // nobody awaited it. Last: the shutdown ends the network managers.
    void theStoreStillQueuedIsWrittenAtTheQuit()
    {
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(600000);
        WriteAction second;
        loseAnswer(true, nullptr, QStringLiteral("s1"));
        loseAnswer(true, &second, QStringLiteral("s2"));
        await(writes.stored());
        // Nothing else is written at the quit: the shutdown's end of another job (a preference
        // the answers taught) would take up the store's write too, and hide one the quit missed.
        QVERIFY(await(storage->flushed()));
        writes.foundApplied(second.state());
        AppShutdown::finish();
        // On disk by the quit's end, not only begun: no event-loop turn comes after it.
        QVERIFY(writes.stored().isReady());
        QFile file(writes.storeFileForTesting());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).object().value(u"writes").toArray();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(UnsettledWrite::fromJson(stored.first().toObject())->records, QStringList{QStringLiteral("member:s1")});
    }

private:
    void signIn(const QString &user)
    {
        await(storage->setString(FramePrefs::userToken, QStringLiteral("token-") + user));
        await(storage->setString(FramePrefs::userId, user));
    }

    // A renewal of 3 hours whose answer is lost: after the service applied it (arrived), or
    // before it reached the handler.
    void loseAnswer(bool arrived, WriteAction *action = nullptr, const QString &member = QStringLiteral("s1"))
    {
        TestService::Reply late;
        late.hold = true;
        if (arrived) {
            service.answerLate(unsettledPath, late);
        } else {
            late.body = TestService::envelope(QJsonValue()).body;
            service.script(unsettledPath, late);
        }
        const ShortAnswerLimit limit(service, unsettledPath, 500);
        bool lost = false;
        try {
            WriteAction once;
            await((action ? *action : once).run([member] { return RequestClient::instance().post(unsettledPath, {.data = unsettledRenewal(3, member)}); }));
        } catch (const ApiException &raised) {
            lost = raised.isOutcomeUnknown();
        }
        QVERIFY(lost);
    }

    TestService service;
    std::shared_ptr<StorageService> storage;
    QList<int> applied;
    bool refuse = false;
};

KESTROVA_TEST_GUILESS_MAIN(TestUnsettledWrites)
#include "tst_unsettled_writes.moc"
