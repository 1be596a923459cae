// The loopback service itself: later tests lean on its log, scripts and faults.
#include "test_registry.h"
#include "core/http/later_deleter.h"
#include "test_env.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "kept_answers.h"
#include "test_service.h"

#include <QCoro/QCoroNetworkReply>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using TestEnv::await;

namespace {
// What remains of a request after its reply is destroyed. A status of 0 means that no HTTP status
// came back, because toInt() on a missing attribute yields 0; error carries the reason.
struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// A QCoro task runs from the moment it is called, so the request is issued before the caller
// awaits anything. The strings and bytes come in by value because the coroutine frame must keep
// them past the caller's temporaries; network is only referenced and has to outlive the task. A
// timeoutMs of 0 sets no limit, and an empty key sends no Idempotency-Key header.
QCoro::Task<Answer> post(QNetworkAccessManager &network, QString url, QByteArray body, int timeoutMs = 0,
                         QByteArray key = {}, QByteArray token = "abc")
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("token", token);
    if (!key.isEmpty())
        request.setRawHeader("Idempotency-Key", key);
    if (timeoutMs > 0)
        request.setTransferTimeout(timeoutMs);
    // The coroutine resumes inside the reply's own signal: deleting it there is unsafe.
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(network.post(request, body));
    co_await reply.get();
    // An aborted reply, such as one cut by the transfer timeout, is closed, and reading a closed
    // device gives only a warning, so the body stays empty then. Everything is copied out here
    // because the reply goes away with this scope.
    co_return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     reply->isOpen() ? reply->readAll() : QByteArray(), reply->error()};
}
} // namespace

// The tests work from the client's side through post() and check two things against each other:
// the answer that came back, and what the service logged or the handlers counted.
class TestTestService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so handlers, scripts,
    // the log and kept answers start empty every time.
    void init()
    {
        service = std::make_unique<TestService>();
        QVERIFY(service->start());
    }

    void handlersAnswerInTheEnvelopeAndTheLogKeepsTheRequest()
    {
        // The handler is registered with a leading slash, while the request and the log lookup
        // below use the path without one: both forms must lead to the same entry.
        service->on(QStringLiteral("/device/sessions"), [](const TestService::Request &request) {
            return TestService::envelope(QJsonObject{{QStringLiteral("echo"), request.json()[QStringLiteral("x")]}});
        });
        const Answer answer = await(post(network, service->baseUrl() + QStringLiteral("device/sessions"), R"({"x":5})"));
        QCOMPARE(answer.status, 200);
        const QJsonObject envelope = QJsonDocument::fromJson(answer.body).object();
        QCOMPARE(envelope.value(QStringLiteral("code")).toInt(), 0);
        QCOMPARE(envelope.value(QStringLiteral("data"))[QStringLiteral("echo")].toInt(), 5);

        const auto logged = service->requestsTo(QStringLiteral("device/sessions"));
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.first().method, QStringLiteral("POST"));
        // The header was sent as "token" and is looked up as "Token", so the lookup has to ignore
        // case.
        QCOMPARE(logged.first().header(QStringLiteral("Token")), QStringLiteral("abc"));
    }

    void scriptedRepliesGoFirstAndOnce()
    {
        service->on(QStringLiteral("p"), [](const TestService::Request &) { return TestService::envelope(1); });
        // The path has both a handler and a script. The script answers the first request with 502
        // and is used up, so the second request falls through to the handler and gets 200. A path
        // with neither still gets 200.
        service->script(QStringLiteral("p"), TestService::raw(502, "<html>bad gateway</html>", "text/html"));
        QCOMPARE(await(post(network, service->baseUrl() + QStringLiteral("p"), {})).status, 502);
        QCOMPARE(await(post(network, service->baseUrl() + QStringLiteral("p"), {})).status, 200);
        QCOMPARE(await(post(network, service->baseUrl() + QStringLiteral("unknown"), {})).status, 200);
    }

    void faults()
    {
        // The answer is held back for 3000 ms while the client gives up after 200 ms, so the
        // transfer timeout is what ends the request, and Qt reports that as a cancelled operation.
        service->script(QStringLiteral("slow"), TestService::Reply{200, "{}", "application/json", 3000});
        const Answer late = await(post(network, service->baseUrl() + QStringLiteral("slow"), {}, 200));
        QCOMPARE(late.error, QNetworkReply::OperationCanceledError);

        // Qt sends once more on a closed connection, so the switch stays on for the path.
        service->on(QStringLiteral("drop"), [](const TestService::Request &) {
            TestService::Reply reply;
            reply.drop = true;
            return reply;
        });
        QCOMPARE(await(post(network, service->baseUrl() + QStringLiteral("drop"), {})).error,
                 QNetworkReply::RemoteHostClosedError);

        service->script(QStringLiteral("held"), TestService::Reply{200, "{}", "application/json", 0, true});
        // The task is kept rather than awaited, because the answer comes only after releaseHeld().
        // QTRY_COMPARE spins the event loop until the service holds the request; awaiting first
        // would never finish, and releasing first would find nothing to release.
        auto pending = post(network, service->baseUrl() + QStringLiteral("held"), {});
        QTRY_COMPARE(service->heldCount(), 1);
        service->releaseHeld();
        QCOMPARE(await(std::move(pending)).status, 200);
    }

    // A keyed write is applied once: a repeat gets the kept answer, the key on another body is
    // refused; an answer that applied nothing is not kept, and a write without a key is
    // handled each time.
    void keyedWritesAreAppliedOnce()
    {
        // Two counters tell the cases apart: handled grows whenever the handler runs, applied only
        // when it accepts the write. A replayed answer moves neither.
        int applied = 0;
        int handled = 0;
        service->on(QStringLiteral("pay"), [&applied, &handled](const TestService::Request &request) {
            ++handled;
            if (request.json()[QStringLiteral("refuse")].toBool())
                return TestService::failure(7, QStringLiteral("no"));
            ++applied;
            return TestService::envelope(applied);
        });
        const QString url = service->baseUrl() + QStringLiteral("pay");
        // The raw string keeps the inner double quotes, so they are part of the key that is sent.
        const QByteArray key = R"("k-1")";
        const auto send = [&](const QByteArray &body, const QByteArray &withKey) {
            return await(post(network, url, body, 0, withKey));
        };
        const Answer first = send(R"({"h":3})", key);
        const Answer repeat = send(R"({"h":3})", key);
        QCOMPARE(repeat.status, 200);
        QCOMPARE(repeat.body, first.body);
        QCOMPARE(applied, 1);
        // Same key, different body: the 422 comes from the service before the handler runs, which
        // is why handled is still 1 after three requests.
        const Answer other = send(R"({"h":4})", key);
        QCOMPARE(other.status, 422);
        QCOMPARE(applied, 1);

        QCOMPARE(handled, 1);
        // Both refused writes share a key and a body, yet both reach the handler, taking handled
        // from 1 to 3. Had the refusal been kept, it would stop at 2.
        send(R"({"refuse":true})", R"("k-2")");
        send(R"({"refuse":true})", R"("k-2")");
        QCOMPARE(handled, 3);
        // The log counts requests that arrived, not those handled: three with the first key and
        // two with the second make 5.
        QCOMPARE(service->countOf(QStringLiteral("pay")), 5);

        // Earlier keyed writes have already left answers behind, so the size is compared with this
        // snapshot and not with zero. The two identical writes without a key take applied from 1
        // to 3.
        const qsizetype kept = service->keptAnswers().size();
        send(R"({"h":3})", {});
        send(R"({"h":3})", {});
        QCOMPARE(applied, 3);
        QCOMPARE(service->keptAnswers().size(), kept);
        // Each service is one account's: another one's key is no repeat here.
        TestService another;
        QVERIFY(another.start());
        // This handler raises the same counter, so reaching 4 shows that the second service ran
        // the write even though key and body match one already kept by the first.
        another.on(QStringLiteral("pay"), [&applied](const TestService::Request &) { return TestService::envelope(++applied); });
        QCOMPARE(await(post(network, another.baseUrl() + QStringLiteral("pay"), R"({"h":3})", 0, key)).status, 200);
        QCOMPARE(applied, 4);
    }

    // A move or a deletion of one occurrence (an exception of the series) is refused, with
    // nothing stored, for an occurrence the series no longer has or never had.
    void anExceptionNeedsAnOccurrenceOfTheSeries_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QDate>("until");
        QTest::addColumn<QDateTime>("earlier");
        QTest::addColumn<bool>("earlierDeletes");
        QTest::addColumn<QDateTime>("at");
        // The code expected inside the JSON answer, not the HTTP status: 0 for accepted, 409 for
        // an occurrence already excepted, 404 for one the series never had.
        QTest::addColumn<int>("code");
        // The series starts on Monday 2 March at 10:00.
        const QString weekly = QStringLiteral("FREQ=WEEKLY");
        // A null date-time in the earlier column means that no exception is made beforehand.
        const QDateTime none;
        const auto at = [](int day, int hour = 10, int minute = 0) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute)); };
        QTest::newRow("its first") << weekly << QDate() << none << false << at(2) << 0;
        QTest::newRow("on its rule") << weekly << QDate() << none << false << at(9) << 0;
        // The until date is inclusive: with 16 March as the end, the 16th is accepted here, and
        // the 23rd is refused further down.
        QTest::newRow("its last day") << weekly << QDate(2026, 3, 16) << none << false << at(16) << 0;
        QTest::newRow("moved before") << weekly << QDate() << at(9) << false << at(9) << 409;
        QTest::newRow("deleted before") << weekly << QDate() << at(9) << true << at(9) << 409;
        QTest::newRow("another one moved before") << weekly << QDate() << at(9) << false << at(16) << 0;
        // 23 February is also a Monday at 10:00, so only the start of the series rules it out.
        QTest::newRow("before it starts") << weekly << QDate() << none << false << QDateTime(QDate(2026, 2, 23), QTime(10, 0)) << 404;
        QTest::newRow("after it ends") << weekly << QDate(2026, 3, 16) << none << false << at(23) << 404;
        // A count of 2 covers 2 and 9 March, which makes 16 March the first date past it.
        QTest::newRow("past its count") << QStringLiteral("FREQ=WEEKLY;COUNT=2") << QDate() << none << false << at(16) << 404;
        QTest::newRow("another day") << weekly << QDate() << none << false << at(10) << 404;
        QTest::newRow("another hour") << weekly << QDate() << none << false << at(9, 11) << 404;
        QTest::newRow("another minute") << weekly << QDate() << none << false << at(9, 10, 1) << 404;
    }
    void anExceptionNeedsAnOccurrenceOfTheSeries()
    {
        QFETCH(QString, rule);
        QFETCH(QDate, until);
        QFETCH(QDateTime, earlier);
        QFETCH(bool, earlierDeletes);
        QFETCH(QDateTime, at);
        QFETCH(int, code);
        FakeDeviceApi devices(*service);
        FakeLessonApi lessons(*service, devices);
        // The session made here supplies the token for the lesson requests, in place of the
        // default one in post().
        const QByteArray token = devices.addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0).toUtf8();
        const QString schedule = lessons.defaultScheduleId();
        const QDateTime start(QDate(2026, 3, 2), QTime(10, 0));
        const QString series = lessons.addLesson(
            schedule, FakeLessonApi::series(start, 60, rule, QStringLiteral("口语"), until.isValid() ? std::optional(until) : std::nullopt));
        // Posts one exception and returns the decoded answer. The replacement lesson sits a day
        // later and lasts an hour: for 9 March at 10:00 it runs on 10 March from 10:00 to 11:00. A
        // deletion sends the same body with states set to 4.
        const auto except = [&](const QDateTime &occurrence, bool deletes) {
            QJsonObject moved{{QStringLiteral("startTime"), occurrence.addDays(1).toMSecsSinceEpoch()},
                              {QStringLiteral("endTime"), occurrence.addDays(1).addSecs(3600).toMSecsSinceEpoch()}};
            if (deletes)
                moved.insert(QStringLiteral("states"), 4);
            const QJsonObject body{{QStringLiteral("recurrentLessonId"), series},
                                   {QStringLiteral("needExceptDatetime"), occurrence.toMSecsSinceEpoch()},
                                   {QStringLiteral("newLesson"), moved}};
            const Answer answer = await(post(network, service->baseUrl() + QStringLiteral("lesson/exceptDatetimeCreateNewLesson"),
                                             QJsonDocument(body).toJson(), 0, {}, token));
            return QJsonDocument::fromJson(answer.body).object();
        };
        // The preparing exception must itself succeed, or a row expecting 409 would prove nothing.
        if (earlier.isValid())
            QCOMPARE(except(earlier, earlierDeletes).value(u"code").toInt(), 0);
        // Taken after the earlier exception, so the checks below measure only what the tried one
        // changes.
        const qsizetype stored = lessons.lessonsIn(schedule).size();
        const QList<qint64> excluded = lessons.exclusions(series);

        const QJsonObject answer = except(at, false);
        QCOMPARE(answer.value(u"code").toInt(), code);
        if (code == 0) {
            QCOMPARE(lessons.lessonsIn(schedule).size(), stored + 1);
            // The new exclusion is appended as milliseconds, and list order counts. For "another
            // one moved before" the list goes from 9 March to 9 and 16 March.
            QCOMPARE(lessons.exclusions(series), excluded + QList<qint64>{at.toMSecsSinceEpoch()});
            return;
        }
        QVERIFY(!answer.value(u"msg").toString().isEmpty());
        QCOMPARE(lessons.lessonsIn(schedule).size(), stored);
        QCOMPARE(lessons.exclusions(series), excluded);
    }

private:
    QNetworkAccessManager network;
    std::unique_ptr<TestService> service;
};

KESTROVA_TEST_GUILESS_MAIN(TestTestService)
#include "tst_test_service.moc"
