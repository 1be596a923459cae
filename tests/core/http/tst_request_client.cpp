// The shared client end to end against the loopback service: addresses, headers, the reply
// envelope, error mapping, time-outs, cancellation and the one resend after 4203.
#include "test_registry.h"
#include "console_capture.h"
#include "core/app/environment_config.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/direct_client.h"
#include "core/http/pending_replies.h"
#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "core/util/worker_thread.h"
#include "core/http/write_keys.h"
#include "core/json/json_field_reader.h"
#include "core/json/json_field_writer.h"
#include "core/service/storage_service.h"
#include "core/util/device_util.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "test_service.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QThread>
#include <vector>
#include <QMutex>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using TestEnv::await;

namespace {
// The address most tests script their replies for. Replies wait there in the order they were
// scripted, so a test has to use up what it scripts or the next one would receive it.
const QString path = QStringLiteral("lesson/detail");

// A small record for the typed calls. Its name is required when read, so {} and {"other":1} cannot
// become a Student, and typeName is the text that the conversion messages in the console carry.
struct Student {
    static constexpr const char *typeName = "SampleStudent";
    std::optional<QString> name;

    static Student fromJson(const QJsonObject &json)
    {
        JsonFieldReader in(json);
        Student student;
        in.required(u"name", student.name);
        return student;
    }
    QJsonObject toJson() const { return JsonFieldWriter().add(u"name", name).object(); }
};

// White space that takes an answer past the size parsed on a worker thread.
QByteArray bigBodyPadding()
{
    return QByteArray(RequestClient::offThreadBodyBytes + 1024, ' ');
}

// Parses a single JSON value by wrapping it in a list, as QJsonDocument takes an object or a list
// at the top level. For example "3" becomes "[3]", whose first element is the number 3.
QJsonValue requestClientJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// The exception a call raised, or null when it completed (with its result in *result).
template <class T>
std::shared_ptr<ApiException> raisedBy(QCoro::Task<std::optional<T>> task,
                                       std::optional<T> *result = nullptr)
{
    // await rethrows what the task raised, and the handler takes exceptions of all types and turns
    // them into a shared ApiException. On failure *result keeps what it held before the call.
    try {
        auto value = await(std::move(task));
        if (result)
            *result = std::move(value);
    } catch (...) {
        return ApiException::from(std::current_exception());
    }
    return nullptr;
}

// dynamic_cast also accepts subclasses, so the first match decides and the order of the checks is
// part of the result. What matches none of the three is reported as "Api".
QString className(const ApiException &exception)
{
    if (dynamic_cast<const RequestAuthenticationException *>(&exception))
        return QStringLiteral("RequestAuthentication");
    if (dynamic_cast<const BadRequestException *>(&exception))
        return QStringLiteral("BadRequest");
    if (dynamic_cast<const UnauthorisedException *>(&exception))
        return QStringLiteral("Unauthorised");
    return QStringLiteral("Api");
}

// A loopback port whose backlog is full: connecting never completes.
class SilentListener {
public:
    // Binds to port 0, which lets the system choose a free port, and reads the choice back with
    // getsockname. The class has no accept call, so whoever connects stays in the queue and is not
    // read from.
    SilentListener(int backlog)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_fd, backlog);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        // The port in the address is in network byte order and has to be converted before it can
        // go into a URL.
        m_port = ntohs(address.sin_port);
    }
    // The filling sockets belong to this object. They are deleted first, then the listening socket
    // they were connected to is closed.
    ~SilentListener()
    {
        qDeleteAll(m_fillers);
        ::close(m_fd);
    }
    // Takes the backlog's places so that the next connection attempt hangs.
    void fill()
    {
        // Two sockets are used because a backlog of 0 can still take a connection. The wait ends
        // after 200 ms at the latest, whether or not the socket got through, so a filler that
        // hangs itself does no harm.
        for (int i = 0; i < 2; ++i) {
            auto *socket = new QTcpSocket;
            socket->connectToHost(QHostAddress::LocalHost, m_port);
            socket->waitForConnected(200);
            m_fillers.append(socket);
        }
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/kestrova-api/api/").arg(m_port); }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QList<QTcpSocket *> m_fillers;
};
} // namespace

// The tests share one loopback service and several process-wide objects, the client among them.
// Each test therefore starts from the state that init() puts back, and changes to that state need
// no undoing at the end of a test.
class TestRequestClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The client gets its address from the environment here, not through the testing setter, so
    // the variable is set before client() is first used. The last comparison checks that it was
    // picked up.
    void initTestCase()
    {
        QVERIFY(service.start());
        qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
        EnvironmentConfig::setAppVersionForTesting(QStringLiteral("3.4.5"));
        storage = TestEnv::putFreshStorage();
        // Registers Student with the JSON converter, for the calls that ask for a Student or a
        // list of them.
        JsonConvert::collection().add<Student>();
        QCOMPARE(client().baseAddress(), service.baseUrl());
    }

    // Runs ahead of each test and not after it, so a test that stopped at a failed check leaves
    // nothing behind for the next. An empty token means signed out, and an empty hook means no
    // migration.
    void init()
    {
        service.clearLog();
        setToken({});
        DeviceUtil::resetForTesting();
        client().setLegacyReplayHook({});
        client().setBaseAddressForTesting(service.baseUrl());
        // Drops the short limits that some tests set, so the next test is not cut off after 300
        // ms.
        client().setTimeoutsForTesting({});
        UnsettledWrites::instance().resetForTesting();
        // Lost answers here test the transport: the app's own asking stays out of the way.
        UnsettledWrites::instance().setPauseForTesting(600000);
        hookCalls = 0;
    }

    // Three spellings of one address, with a leading slash, without one and with doubled slashes,
    // must arrive at the same path. The log is read by that path, so a spelling sent unnormalised
    // would be missing from the three.
    void addressesAndHeadersWithoutSessionOrDevice()
    {
        // Installs a handler instead of a scripted reply, since three requests are to be answered
        // alike.
        service.on(QStringLiteral("device/sessions"),
                   [](const TestService::Request &) { return TestService::envelope(true); });
        QVERIFY(await(client().post<bool>(QStringLiteral("/device/sessions"))).value());
        QVERIFY(await(client().get<bool>(QStringLiteral("device/sessions"))).value());
        QVERIFY(await(client().post<bool>(QStringLiteral("//device//sessions"))).value());

        const auto requests = service.requestsTo(QStringLiteral("device/sessions"));
        QCOMPARE(requests.size(), 3);
        for (const auto &request : requests) {
            QCOMPARE(request.header(QStringLiteral("appVersionCode")), QStringLiteral("3.4.5"));
            QCOMPARE(request.header(QStringLiteral("os")), QStringLiteral("windows"));
            QCOMPARE(request.header(QStringLiteral("X-Session-Migration-Capable")), QStringLiteral("1"));
            // Each of these headers depends on something this test lacks: a token, an initialised
            // device or a request body. They must be absent, which an empty value would not
            // satisfy.
            for (const char *absent : {"token", "deviceId", "deviceType", "deviceNameBase64", "content-type"})
                QVERIFY2(!request.hasHeader(QString::fromLatin1(absent)), absent);
        }
        QCOMPARE(requests[1].method, QStringLiteral("GET"));
    }

    void headersWithSessionAndDevice()
    {
        // The reader has to be in place before DeviceUtil::init(). The name is 11 bytes in UTF-8,
        // and its "?" (0x3F) is the third byte of the second group of three, so its low six bits
        // are 63: "/" in standard Base64, "_" in the URL-safe one. The two bytes left over give
        // one "=".
        DeviceUtil::setHostNameReaderForTesting([] { return QStringLiteral("Ünï?> 王"); });
        QVERIFY(await(DeviceUtil::init()));
        setToken(QStringLiteral("tok-1"));
        service.script(path, TestService::envelope(QJsonObject{}));
        // The id has 19 digits, more than a double holds exactly (2^53 has 16), so it travels as
        // text and must arrive unchanged.
        const QJsonObject body{{QStringLiteral("lessonId"), QStringLiteral("1234567890123456789")}};
        // The query value has characters with a meaning of their own in a query. An unescaped "&"
        // would end the value at "a+b c", and the "+" must not come back as a space.
        await(client().post(path, {.data = body,
                                   .queryParameters = {{QStringLiteral("q"), QStringLiteral("a+b c&d")}}}));

        const auto request = service.requestsTo(path).value(0);
        QCOMPARE(request.header(QStringLiteral("token")), QStringLiteral("tok-1"));
        QCOMPARE(request.header(QStringLiteral("deviceId")), DeviceUtil::deviceId());
        QCOMPARE(request.header(QStringLiteral("deviceType")), QStringLiteral("pc"));
        // URL-safe alphabet with padding (standard Base64 would give "w5xuw68/PiDnjos=").
        QCOMPARE(request.header(QStringLiteral("deviceNameBase64")), QStringLiteral("w5xuw68_PiDnjos="));
        QCOMPARE(request.header(QStringLiteral("content-type")),
                 QStringLiteral("application/json; charset=utf-8"));
        QCOMPARE(request.json(), QJsonValue(body));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral("a+b c&d"));
    }

    // patch() takes its body directly as an argument, while post() takes it as the data field of
    // its options. Both must reach the service as JSON.
    void patchSendsItsBody()
    {
        service.script(path, TestService::envelope(1));
        QCOMPARE(await(client().patch<qint64>(path, QJsonObject{{QStringLiteral("x"), 1}})), 1);
        const auto request = service.requestsTo(path).value(0);
        QCOMPARE(request.method, QStringLiteral("PATCH"));
        QCOMPARE(request.json()[QStringLiteral("x")].toInt(), 1);
    }

    // Each answer of 200 also comes as a big one, past the size read on a worker thread
    // (white space ahead of the same JSON): it must read the same.
    void envelope_data()
    {
        // For a success, data is the expected result and code and msg are not looked at. For a
        // failure, all three describe the exception. A missing value and an explicit null are both
        // written "null".
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QVariant>("code"); // null: the exception has no code
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QByteArray>("data"); // the result, or the exception's data

        const QVariant none;
        // Adds a row, and for status 200 a second one with the padding in front. The ten rows of
        // status 200 among the twelve below are doubled, which makes 22 in all.
        auto row = [](const char *name, int status, const QByteArray &body, bool succeeds, const QVariant &code,
                      const QString &msg, const QByteArray &data) {
            QTest::newRow(name) << status << body << succeeds << code << msg << data;
            if (status == 200)
                QTest::addRow("%s, big", name) << status << bigBodyPadding() + body << succeeds << code << msg << data;
        };
        row("code as text 0", 200, R"({"code":"0","data":{"a":1}})", true, none, QString(), R"({"a":1})");
        row("code 0 without data", 200, R"({"code":0,"msg":"ok"})", true, none, QString(), "null");
        // A code given as text counts as the number it spells: "7" is reported as 7, with the
        // service's own message and data kept in the exception.
        row("code as text 7", 200, R"({"code":"7","msg":"课时不足","data":[1]})", false, 7, QStringLiteral("课时不足"), "[1]");
        // Without a code the answer is no success, although it has data. The exception then has no
        // code at all, which differs from the -1 given to a body that is not an envelope.
        row("no code", 200, R"({"msg":"odd","data":{"b":2}})", false, none, QStringLiteral("odd"), R"({"b":2})");
        row("code not an integer", 200, R"({"code":"ok","msg":"odd"})", false, none, QStringLiteral("odd"), "null");
        // Success needs status 200 exactly. Here the envelope has code 0, yet the exception takes
        // the status 201 as its code, and neither the data nor a message of the service comes
        // through.
        row("201", 201, R"({"code":0,"data":1})", false, 201, QStringLiteral("未知错误"), "null");
        row("204", 204, QByteArray(), false, 204, QStringLiteral("未知错误"), "null");
        row("not JSON", 200, "<html>portal</html>", false, -1, QStringLiteral("未知错误"), "null");
        // Valid JSON is not enough: a list at the top level is no envelope and is treated like the
        // HTML page above, with code -1.
        row("a list", 200, "[1,2]", false, -1, QStringLiteral("未知错误"), "null");
        // Both readers of the code agree: an integer, or a decimal integer text.
        row("code 0.0", 200, R"({"code":0.0,"data":3})", true, none, QString(), "3");
        row("code 0.5", 200, R"({"code":0.5,"msg":"half","data":3})", false, none, QStringLiteral("half"), "3");
        row("code as text 0.0", 200, R"({"code":"0.0","msg":"odd"})", false, none, QStringLiteral("odd"), "null");
    }
    void envelope()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, succeeds);
        QFETCH(QVariant, code);
        QFETCH(QString, msg);
        QFETCH(QByteArray, data);
        service.script(path, TestService::raw(status, body, "application/json"));
        std::optional<QJsonValue> result;
        // Read: a write answered so is of unknown outcome (tst_unsettled_writes).
        const auto raised = raisedBy(client().get(path), &result);
        if (succeeds) {
            QVERIFY2(!raised, raised ? raised->what() : "");
            // An empty result is compared as null, so the row without data passes whether the call
            // returns nothing or a null value.
            QCOMPARE(result.value_or(QJsonValue::Null), requestClientJson(data.constData()));
            return;
        }
        QVERIFY(raised);
        // Whether there is a code is checked apart from its value, so an exception without one
        // cannot pass for an exception with code 0.
        QCOMPARE(raised->code().has_value(), !code.isNull());
        if (!code.isNull())
            QCOMPARE(*raised->code(), code.toLongLong());
        QCOMPARE(raised->msg().value_or(QString()), msg);
        QCOMPARE(raised->data().value_or(QJsonValue::Null), requestClientJson(data.constData()));
    }

    // The type asked for decides how an answer is read: RawData takes the body as it is, the
    // others convert the envelope's data. A refusal by the service is raised for both.
    void requestedTypes()
    {
        // Asking for RawData does not hide a refusal: the envelope's code 5 still becomes an
        // exception with the service's message.
        service.script(path, TestService::raw(200, R"({"code":5,"msg":"未开通"})"));
        const auto refused = raisedBy(client().post<RawData>(path));
        QVERIFY(refused);
        QCOMPARE(refused->code(), 5);
        QCOMPARE(refused->msg(), QStringLiteral("未开通"));

        // A bare list fails a call without a type, as the row "a list" above shows. RawData
        // accepts it and hands over the whole body, with no envelope around it.
        service.script(path, TestService::raw(200, R"([{"experimentKey":"k"}])"));
        const auto raw = await(client().get<RawData>(path));
        QCOMPARE(raw->body, requestClientJson(R"([{"experimentKey":"k"}])"));

        // The data is the text "12" and the caller asks for a number, so the conversion has to
        // read the digits.
        service.script(path, TestService::envelope(QStringLiteral("12")));
        QCOMPARE(await(client().post<qint64>(path)), 12);

        service.script(path, TestService::envelope(QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("小明")}},
                                                              QJsonObject{{QStringLiteral("name"), QStringLiteral("小红")}}}));
        const auto students = await(client().post<QList<Student>>(path));
        QCOMPARE(students->size(), 2);
        QCOMPARE(students->at(1).name, QStringLiteral("小红"));

        // Unconvertible data is nothing, not a failure.
        ConsoleCapture console;
        // The object lacks the required name, so reading it as a Student fails. The call still
        // completes, with an empty result, and the reason goes to the console under the record's
        // typeName.
        service.script(path, TestService::envelope(QJsonObject{{QStringLiteral("other"), 1}}));
        QVERIFY(!await(client().post<Student>(path)));
        QVERIFY(console.any(QStringLiteral("type:SampleStudent")));
        QVERIFY(console.any(QStringLiteral("asT<SampleStudent> ")));
    }

    // An answer of thousands of records is parsed on a worker thread and read into the same
    // records; its refusal is still the service's, and a big answer broken off or not JSON is
    // never a success (a write so answered may have been applied).
    void bigAnswers()
    {
        // The list is built large enough to pass the limit for parsing on a worker thread, and the
        // check on its size below keeps the test meaningful should that limit be raised.
        QJsonArray list;
        for (int i = 0; list.size() < 10000; ++i)
            list.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("学员%1 的家长").arg(i)}});
        const TestService::Reply whole = TestService::envelope(list);
        QVERIFY(whole.body.size() > RequestClient::offThreadBodyBytes);
        service.script(path, whole);
        // The counter runs over the whole process, so the test compares differences from this
        // value and not absolute numbers.
        const int jobsBefore = WorkerThread::startedCountForTesting();
        QList<bool> answerReadOnWindowThread;
        QMutex heard;
        // The listener may be called from a worker thread, so the list it fills is guarded by a
        // mutex. It refers to local variables and is therefore removed right after the call,
        // before the list is read.
        WorkerThread::setReadListenerForTesting([&](const QString &what, bool onWindowThread) {
            const QMutexLocker lock(&heard);
            if (what == u"answer")
                answerReadOnWindowThread.append(onWindowThread);
        });
        const auto students = await(client().post<QList<Student>>(path));
        WorkerThread::setReadListenerForTesting({});
        // Exactly one entry is expected and it must be false: the answer was read once, and not on
        // the window's thread.
        QCOMPARE(answerReadOnWindowThread, QList<bool>{false});
        QCOMPARE(students->size(), 10000);
        QCOMPARE(students->at(9999).name, QStringLiteral("学员9999 的家长"));
        // Parsed by a job of its own, never on the window's thread; a small answer needs none.
        QCOMPARE(WorkerThread::startedCountForTesting() - jobsBefore, 1);
        QJsonArray few;
        for (qsizetype i = 0; i < 10; ++i)
            few.append(list.at(i));
        service.script(path, TestService::envelope(few));
        QCOMPARE(await(client().post<QList<Student>>(path))->size(), 10);
        // The difference is still 1 after the answer with ten records, so the small one started no
        // job.
        QCOMPARE(WorkerThread::startedCountForTesting() - jobsBefore, 1);
        service.script(path, whole);
        const auto raw = await(client().get<RawData>(path));
        // RawData has both forms of the answer: the bytes exactly as sent and the parsed body,
        // which here is the whole envelope and not just its data.
        QCOMPARE(raw->bytes, whole.body);
        QCOMPARE(raw->body.toObject().value(u"data").toArray(), list);

        // A refusal can be a big answer as well. Its code, message and all 10000 records of its
        // data must survive the parsing on the worker thread.
        service.script(path, TestService::failure(7, QStringLiteral("课时不足"), list));
        auto refused = raisedBy(client().post<QList<Student>>(path));
        QVERIFY(refused);
        QCOMPARE(refused->code(), 7);
        QCOMPARE(refused->msg(), QStringLiteral("课时不足"));
        QCOMPARE(refused->data().value_or(QJsonValue()).toArray().size(), 10000);

        // Cut short but delivered whole: text, not the service's envelope.
        service.script(path, TestService::raw(200, whole.body.left(whole.body.size() - 10), "application/json"));
        auto cut = raisedBy(client().post<QList<Student>>(path));
        QVERIFY(cut);
        QCOMPARE(cut->code(), -1);
        QCOMPARE(cut->msg(), QStringLiteral("未知错误"));

        // Broken off by the connection: nothing read, and a write's outcome is unknown.
        TestService::Reply broken = whole;
        broken.delivery = TestService::Reply::Delivery::cutMidBody;
        service.script(path, broken);
        // A read is tried first with the broken answer, and it is enough that it fails. The writes
        // below must in addition say that their outcome is unknown.
        QVERIFY(raisedBy(client().get<QList<Student>>(path)));

        const QString write = QStringLiteral("paymentRecord/submit");
        // The run of "x" alone has the length of the limit, so with the tags around it the page is
        // longer and counts as a big answer that is not JSON.
        const QByteArray page = "<html>" + QByteArray(RequestClient::offThreadBodyBytes, 'x') + "请登录</html>";
        service.interpose(write, TestService::raw(200, page, "text/html"));
        auto pageAnswer = raisedBy(client().post(write, {.data = QJsonObject{{QStringLiteral("lessonHour"), 10}}}));
        QVERIFY(pageAnswer);
        QVERIFY(pageAnswer->isOutcomeUnknown());
        service.script(write, broken);
        // The value 11 in place of 10 makes this another write than the one before, whose outcome
        // was left unknown.
        auto brokenWrite = raisedBy(client().post(write, {.data = QJsonObject{{QStringLiteral("lessonHour"), 11}}}));
        QVERIFY(brokenWrite);
        QVERIFY(brokenWrite->isOutcomeUnknown());
    }

    // A list is converted as a whole or not at all. One bad element fails the call, where a caller
    // given the one good record could take the list for complete.
    void oneUnreadableListElementFailsTheCall_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("element without a required field") << QByteArray(R"([{"name":"a"},{}])");
        QTest::newRow("element that is not an object") << QByteArray(R"([{"name":"a"},"b"])");
    }
    void oneUnreadableListElementFailsTheCall()
    {
        QFETCH(QByteArray, data);
        service.script(path, TestService::envelope(requestClientJson(data.constData())));
        const auto raised = raisedBy(client().post<QList<Student>>(path));
        // This differs from a single record that cannot be read, which gives an empty result in
        // requestedTypes. For a list the call raises, with code -1 and the general message.
        QVERIFY(raised);
        QCOMPARE(raised->code(), -1);
        QCOMPARE(raised->msg(), QStringLiteral("未知错误"));
    }

    // For a status other than 200 a non-zero code in the envelope generally wins over the status,
    // and without one the status decides the class, the code and the message. The redirect and the
    // body that is not JSON are the exceptions.
    void errorReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        // The redirect is reported and its envelope is ignored: the code is 302 and not 10020, and
        // the message speaks of the network.
        QTest::newRow("302 with an envelope") << 302 << QByteArray(R"({"code":10020,"msg":"x"})") << "BadRequest"
                                              << 302 << QStringLiteral("当前网络把请求重定向了，请更换网络后重试");
        QTest::newRow("502 HTML") << 502 << QByteArray("<html>bad gateway</html>") << "Api" << -1 << QStringLiteral("未知错误");
        // The body is JSON but has no code, so the status 504 becomes the code. Its msg "x" is not
        // used either, as the expected message is the status's own text.
        QTest::newRow("504 without code") << 504 << QByteArray(R"({"msg":"x"})") << "Api" << 504 << QStringLiteral("Gateway Timeout");
        // The envelope's code 10020 replaces the status 401, and the class becomes the plain one,
        // not the one for a missing permission.
        QTest::newRow("401 with code 10020") << 401 << QByteArray(R"({"code":10020,"msg":"登录过期"})") << "Api"
                                             << 10020 << QStringLiteral("登录过期");
        // No token is stored in this test, so a 401 is an ordinary lack of permission. With a
        // token the same answer names a rejected session, see
        // authenticationFailureNamesTheFailedToken.
        QTest::newRow("401 without code") << 401 << QByteArray("{}") << "Unauthorised" << 401 << QStringLiteral("没有权限");
        QTest::newRow("400") << 400 << QByteArray("{}") << "BadRequest" << 400 << QStringLiteral("请求语法错误");
        QTest::newRow("413") << 413 << QByteArray("{}") << "BadRequest" << 413 << QStringLiteral("文件过大或网关限制，请压缩后重试");
        QTest::newRow("500") << 500 << QByteArray(R"({"error":"boom"})") << "Unauthorised" << 500 << QStringLiteral("服务器内部错误");
        QTest::newRow("503") << 503 << QByteArray("{}") << "Unauthorised" << 503 << QStringLiteral("服务器异常");
        // Code 0 cannot turn a 500 into a success, and it is not reported as the error's code. The
        // status is used as though the envelope had no code.
        QTest::newRow("500 with code 0") << 500 << QByteArray(R"({"code":0,"msg":"ok"})") << "Unauthorised"
                                         << 500 << QStringLiteral("服务器内部错误");
        // The code is given as text and must be read as 4201. The data has to come along as well,
        // which the test function checks for this code.
        QTest::newRow("500 with code as text") << 500 << QByteArray(R"({"code":"4201","msg":"设备已满","data":{"maxDevices":2}})")
                                               << "Api" << 4201 << QStringLiteral("设备已满");
    }
    void errorReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, msg);
        service.script(path, TestService::raw(status, body, "application/json"));
        // Read: a write answered by a status from something in between is of unknown outcome.
        const auto raised = raisedBy(client().get(path));
        QVERIFY(raised);
        // The kind is compared by name because each exception arrives as a pointer to the base
        // class ApiException.
        QCOMPARE(className(*raised), kind);
        QCOMPARE(raised->code(), code);
        QCOMPARE(raised->msg(), msg);
        if (code == 4201)
            QCOMPARE(raised->data()->toObject().value(u"maxDevices").toInt(), 2);
    }

    // Listening once and closing again gives a port on which nothing answers. The connection is
    // then refused at once, so the failure is about the network and is no time-out.
    void unreachableServer()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        client().setBaseAddressForTesting(QStringLiteral("http://127.0.0.1:%1/kestrova-api/api/").arg(port));
        const auto refused = raisedBy(client().post(path));
        QCOMPARE(className(*refused), QStringLiteral("BadRequest"));
        QCOMPARE(refused->code(), -1);
        QCOMPARE(refused->msg(), QStringLiteral("当前网络无法连接服务器，请检查网络后重试"));
    }

    // Four ways for a call to end early, each with a message of its own: while connecting, while
    // sending, while waiting for the answer, and by the caller's wish.
    void timeoutsAndCancellationAreToldApart()
    {
        // The three numbers are the limits in milliseconds for connecting, sending and receiving,
        // in this order.
        client().setTimeoutsForTesting({300, 300, 300});

        // The listener must be filled before the call. With a free place left in its queue the
        // connection would succeed, and another limit would run out instead.
        SilentListener full(0);
        full.fill();
        client().setBaseAddressForTesting(full.base());
        QCOMPARE(raisedBy(client().get(path))->msg(), QStringLiteral("连接超时"));

        // Accepts the connection but never reads: a large body stalls. The connect limit and
        // the whole call's are out of the way, as a loaded machine may take long to connect
        // or to fill the socket's buffers.
        SilentListener deaf(8);
        client().setTimeoutsForTesting({5000, 300, 300, false});
        client().setBaseAddressForTesting(deaf.base());
        // The 32 MiB of text are meant to exceed what the socket buffers on both sides take in, so
        // that sending stalls while the other side does not read.
        const QJsonObject large{{QStringLiteral("text"), QString(32 * 1024 * 1024, u'x')}};
        QCOMPARE(raisedBy(client().post(path, {.data = large}))->msg().value_or(QString()), QStringLiteral("请求超时"));

        client().setBaseAddressForTesting(service.baseUrl());
        client().setTimeoutsForTesting({});
        // The last value holds the answer back, so the request arrives but gets no reply until
        // releaseHeld() at the end of the test.
        service.script(path, TestService::Reply{200, "{}", "application/json", 0, true});
        // The client's own limits were put back just before, so the 300 ms given with this call
        // are what ends it.
        const auto late = raisedBy(client().post(path, {.receiveTimeoutMs = 300}));
        QCOMPARE(className(*late), QStringLiteral("BadRequest"));
        QCOMPARE(late->code(), -1);
        QCOMPARE(late->msg(), QStringLiteral("响应超时"));

        auto cancel = std::make_shared<CancelToken>();
        service.script(path, TestService::Reply{200, "{}", "application/json", 0, true});
        // The token is also the timer's context object. It fires after 100 ms with the ordinary
        // limits in force, so the cancellation comes first and is reported as such, not as a late
        // answer.
        QTimer::singleShot(100, cancel.get(), &CancelToken::cancel);
        const auto cancelled = raisedBy(client().post(path, {.cancelToken = cancel}));
        QCOMPARE(cancelled->code(), -1);
        QCOMPARE(cancelled->msg(), QStringLiteral("请求取消"));
        service.releaseHeld();
    }

    // A reply that breaks off, stalls after its head or trickles in ends within the call's
    // limits, and each says what happened.
    void brokenStalledAndTricklingAnswers_data()
    {
        using Delivery = TestService::Reply::Delivery;
        // The kind of delivery passes through the table as an int and is cast back in the test
        // function.
        QTest::addColumn<int>("delivery");
        QTest::addColumn<QString>("msg");
        QTest::newRow("connection broken mid-body") << int(Delivery::cutMidBody)
            << QStringLiteral("当前网络无法连接服务器，请检查网络后重试");
        QTest::newRow("head, then nothing") << int(Delivery::headThenStall) << QStringLiteral("响应超时");
        QTest::newRow("a byte at a time") << int(Delivery::trickle) << QStringLiteral("响应超时");
    }
    void brokenStalledAndTricklingAnswers()
    {
        QFETCH(int, delivery);
        QFETCH(QString, msg);
        client().setTimeoutsForTesting({300, 300, 300});
        // The text alone has 20 characters, which at one byte per 100 ms take 2 s. The trickling
        // answer is thus far from complete when the call should end.
        TestService::Reply reply = TestService::envelope(QStringLiteral("a long enough answer"));
        reply.delivery = TestService::Reply::Delivery(delivery);
        // Each byte comes well inside the receive limit; only the limit of the whole call ends it.
        reply.intervalMs = 100;
        service.script(path, reply);
        QElapsedTimer elapsed;
        elapsed.start();
        const auto raised = raisedBy(client().post(path));
        QVERIFY(raised);
        QCOMPARE(className(*raised), QStringLiteral("BadRequest"));
        QCOMPARE(raised->code(), -1);
        QCOMPARE(raised->msg(), msg);
        // The upper bound leaves room for a slow machine and still shows that the call did not
        // wait for the answer to finish by itself.
        QVERIFY2(elapsed.elapsed() < 2500, qPrintable(QString::number(elapsed.elapsed())));
    }

    // An answer lost after the whole request had left, or one of something in between, leaves
    // the outcome unknown (the service may have applied it); a request that never got through,
    // or the service's own refusal, is a plain failure.
    void outcomeUnknownOnlyWhenTheAnswerWasLost_data()
    {
        // The fault is a word that the test function turns into a set-up of the service. The first
        // five rows leave a write in doubt; in the last two it is certain that it was not applied.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("unknown");
        QTest::newRow("answer past the time-out") << QStringLiteral("late") << true;
        QTest::newRow("answer broken off after the write") << QStringLiteral("broken") << true;
        QTest::newRow("connection broken mid-body") << QStringLiteral("cut") << true;
        QTest::newRow("a gateway's 500") << QStringLiteral("500") << true;
        QTest::newRow("a 200 not the service's") << QStringLiteral("page") << true;
        QTest::newRow("refused code") << QStringLiteral("refused") << false;
        QTest::newRow("server not listening") << QStringLiteral("closed") << false;
    }
    void outcomeUnknownOnlyWhenTheAnswerWasLost()
    {
        QFETCH(QString, fault);
        QFETCH(bool, unknown);
        // Connecting and sending get 2 s, so that the receive limit of 300 ms is the one that runs
        // out in the row "late".
        client().setTimeoutsForTesting({2000, 2000, 300});
        int applied = 0;
        // This handler stands for the write being carried out. The counter shows whether the
        // service really applied the request whose answer was then lost.
        service.on(QStringLiteral("paymentRecord/submit"), [&applied](const TestService::Request &) {
            ++applied;
            return TestService::envelope(7);
        });
        TestService::Reply how;
        if (fault == u"late")
            how.hold = true;
        else if (fault == u"broken")
            how.delivery = TestService::Reply::Delivery::cutMidBody;
        // With answerLate the handler runs and its answer is then held back or broken off. Of the
        // faults, these two are the ones in which applied is checked.
        if (fault == u"late" || fault == u"broken")
            service.answerLate(QStringLiteral("paymentRecord/submit"), how);
        TestService::Reply scripted = TestService::envelope(7);
        scripted.delivery = TestService::Reply::Delivery::cutMidBody;
        if (fault == u"cut")
            service.script(QStringLiteral("paymentRecord/submit"), scripted);
        // The reply comes from something in front of the service, as a gateway's would. A bare
        // status 500 therefore does not tell whether the write got through.
        if (fault == u"500")
            service.interpose(QStringLiteral("paymentRecord/submit"), TestService::raw(500, "oops"));
        if (fault == u"page")
            service.interpose(QStringLiteral("paymentRecord/submit"), TestService::raw(200, "<html>请登录</html>", "text/html"));
        // The 500 here is a code inside the service's own envelope, not an HTTP status. The
        // service has spoken, so the failure is certain, unlike in the row with the gateway's 500.
        if (fault == u"refused")
            service.script(QStringLiteral("paymentRecord/submit"), TestService::failure(500, QStringLiteral("no")));
        QTcpServer closed;
        // The port is closed again before the call, so the connection is refused and the request
        // cannot have been applied.
        if (fault == u"closed") {
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            client().setBaseAddressForTesting(QStringLiteral("http://127.0.0.1:%1/kestrova-api/api/").arg(port));
        }
        const QJsonObject body{{QStringLiteral("lessonHour"), 10}};
        const auto raised = raisedBy(client().post(QStringLiteral("paymentRecord/submit"), {.data = body}));
        QVERIFY(raised);
        QCOMPARE(raised->isOutcomeUnknown(), unknown);
        // Exactly 1 means that the write was applied although the caller got an exception, and
        // that the client did not send it a second time by itself.
        if (fault == u"late" || fault == u"broken")
            QCOMPARE(applied, 1);
        // Copies keep it, whatever their class.
        QCOMPARE(raised->clone()->isOutcomeUnknown(), unknown);
    }

    // PATCH waits for its answer far longer than the other calls.
    void patchWaitsLongForItsAnswer()
    {
        // All limits are 300 ms, so the post below gives up on an answer that is held back. The
        // patch after it must wait longer under the very same settings.
        client().setTimeoutsForTesting({300, 300, 300});
        TestService::Reply held = TestService::envelope(1);
        held.hold = true;
        service.script(path, held);
        QCOMPARE(raisedBy(client().post(path))->msg(), QStringLiteral("响应超时"));
        // Past the others' limit, and answered.
        TestService::Reply late = TestService::envelope(1);
        // A delay of 700 ms is more than twice the limit set above, so the patch can succeed only
        // if that limit does not apply to it.
        late.delayMs = 700;
        service.script(path, late);
        QCOMPARE(await(client().patch<qint64>(path, QJsonObject{})), 1);
        // A longer limit given to a call is kept as well (the assistant's calls). Another write
        // than the first, which went with a key the service answers from what it kept.
        service.script(path, late);
        QCOMPARE(await(client().post<qint64>(path, {.data = QJsonObject{{QStringLiteral("n"), 3}},
                                                    .receiveTimeoutMs = RequestClient::longReceiveTimeoutMs})),
                 1);
    }

    // Only a well-formed token is stored, and a token goes into a header only when well-formed.
    void tokensThatAreNotWellFormed_data()
    {
        // Each row breaks one rule for a token: no white space or control characters, nothing
        // outside ASCII, and no more than 4096 bytes.
        QTest::addColumn<QString>("token");
        QTest::newRow("space") << QStringLiteral("tok en");
        // Put into a header unchecked, the line break would end the token's line and start a
        // header of its own, named X-Injected. The test function looks for that name in the
        // request.
        QTest::newRow("CR-LF") << QStringLiteral("tok\r\nX-Injected: 1");
        // The length of 6 is passed explicitly, since without it the conversion would stop at the
        // NUL and give the well-formed token "tok".
        QTest::newRow("NUL") << QString::fromUtf16(u"tok\0en", 6);
        QTest::newRow("TAB") << QStringLiteral("tok\ten");
        // The literal is split because a hexadecimal escape takes as many hex digits as follow: in
        // "\x7fen" the "e" would become part of the number.
        QTest::newRow("DEL") << QStringLiteral("tok\x7f" "en");
        QTest::newRow("not ASCII") << QStringLiteral("tök");
        // One character more than the limit, all of them harmless, so the length alone is the
        // reason for the refusal.
        QTest::newRow("over 4096 bytes") << QString(4097, u'a');
    }
    void tokensThatAreNotWellFormed()
    {
        QFETCH(QString, token);
        // A good token is stored first. The refused one must leave it in place, and the request
        // that follows must still carry it.
        setToken(QStringLiteral("tok-good"));
        QVERIFY(!await(storage->setString(FramePrefs::userToken, token)));
        QCOMPARE(storage->getString(FramePrefs::userToken), QStringLiteral("tok-good"));
        service.script(path, TestService::envelope(1));
        await(client().post(path));
        const auto request = service.requestsTo(path).value(0);
        QCOMPARE(request.header(QStringLiteral("token")), QStringLiteral("tok-good"));
        QVERIFY(!request.hasHeader(QStringLiteral("X-Injected")));
    }

    // A request still running when the application quits ends with a cancellation, so what
    // awaits it finishes instead of staying suspended.
    void runningRequestsEndWhenTheApplicationQuits()
    {
        // The answer is held back, so the request cannot complete by itself before the quit is
        // simulated.
        TestService::Reply held = TestService::envelope(1);
        held.hold = true;
        service.script(path, held);
        bool failed = false;
        auto pending = client().post<qint64>(path, {.onError = [&failed](const ApiException &) { failed = true; }});
        // Waits until the service has received the request. Otherwise endAll() might meet a
        // request that had not been sent yet.
        QTRY_COMPARE(service.requestsTo(path).size(), 1);
        QVERIFY(!pending.isReady());
        PendingReplies::endAll();
        // Checked straight after endAll() without running the event loop, so the task must have
        // been finished within that call. The error callback must have run by then too.
        QVERIFY(pending.isReady());
        QVERIFY(failed);
        service.releaseHeld();
    }

    // A call past the shared client, on a manager of its own, ends at the quit as well.
    void directCallsEndWhenTheApplicationQuits()
    {
        // Same course as the test before, but DirectClient reports its end through an outcome in
        // the reply instead of an exception or callback, so the finished task can still be
        // awaited.
        TestService::Reply held = TestService::envelope(1);
        held.hold = true;
        service.script(path, held);
        auto pending = DirectClient::post(path);
        QTRY_COMPARE(service.requestsTo(path).size(), 1);
        QVERIFY(!pending.isReady());
        PendingReplies::endAll();
        QVERIFY(pending.isReady());
        QVERIFY(await(std::move(pending)).outcome == DirectClient::Reply::Outcome::failed);
        service.releaseHeld();
    }

    // Quitting right after the network thread refused requests whose news is still queued:
    // they end at once, without that news being delivered during the quit.
    void quittingWithRefusalsStillQueued()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        client().setBaseAddressForTesting(QStringLiteral("http://127.0.0.1:%1/kestrova-api/api/").arg(port));
        // Declared ahead of the vector of tasks because the callbacks refer to it: locals are
        // destroyed in reverse order, so the counter outlives the tasks.
        int ended = 0;
        std::vector<QCoro::Task<std::optional<qint64>>> pending;
        for (int i = 0; i < 3; ++i)
            pending.push_back(client().post<qint64>(path, {.onError = [&ended](const ApiException &) { ++ended; }}));
        // Sleeps instead of awaiting, on purpose: the network thread has time to refuse the
        // connections, while this thread's event loop stands still and delivers none of the news.
        QThread::msleep(200);
        PendingReplies::endAll();
        // All three must have ended during endAll(), each through its own error callback and
        // exactly once.
        QCOMPARE(ended, 3);
        client().setBaseAddressForTesting(service.baseUrl());
    }

    // With an onError callback the failure goes there, once, and the awaited call completes with
    // an empty result. A caller has to check the result, as no exception tells it of the failure.
    void errorCallbackInsteadOfRaising()
    {
        service.script(path, TestService::failure(7, QStringLiteral("课时不足")));
        QList<std::shared_ptr<ApiException>> received;
        // The callback receives a reference, so the test clones the exception to keep it beyond
        // the callback.
        const auto result = await(client().post(path, {.onError = [&](const ApiException &e) {
                                                           received.append(e.clone());
                                                       }}));
        QVERIFY(!result);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0]->code(), 7);
    }

    // First the service's code 10020 with nobody signed in: a plain failure, as no session could
    // have been rejected.
    void authenticationFailureNamesTheFailedToken()
    {
        service.script(path, TestService::failure(10020, QStringLiteral("登录过期")));
        QCOMPARE(className(*raisedBy(client().post(path))), QStringLiteral("Api"));

        // With a token the 401 becomes a RequestAuthenticationException that carries the token the
        // request was sent with, so a handler can tell whether it is still the current one. The
        // cast also shows that clone() keeps the class.
        setToken(QStringLiteral("tok-old"));
        service.script(path, TestService::raw(401, "{}", "application/json"));
        std::shared_ptr<ApiException> received;
        await(client().get(path, {.onError = [&](const ApiException &e) { received = e.clone(); }}));
        const auto *rejected = dynamic_cast<const RequestAuthenticationException *>(received.get());
        QVERIFY(rejected);
        QCOMPARE(rejected->code(), 401);
        QCOMPARE(rejected->failedToken(), QStringLiteral("tok-old"));
    }

    void resendAfter4203_data()
    {
        // The first answer is 4203 in all rows. A secondCode of 0 makes the second answer a
        // success, sent is the number of requests the service must see, and a code of 0 means that
        // the call succeeds.
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("hook"); // replay, stale, otherToken, raises, none
        QTest::addColumn<bool>("allowRetry");
        QTest::addColumn<int>("secondCode");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        const QString moved = QStringLiteral("需迁移");
        QTest::newRow("resent once and succeeds") << "old" << "replay" << true << 0 << 2 << 0 << QString();
        // The second 4203 is handed to the caller with its message. Were the resend repeated, a
        // service that keeps answering so would hold the client in a loop.
        QTest::newRow("never a third time") << "old" << "replay" << true << 4203 << 2 << 4203 << moved;
        // Signed out there is nothing to migrate, so neither the hook nor a second request may
        // follow.
        QTest::newRow("no token, no resend") << "" << "replay" << true << 0 << 1 << 4203 << moved;
        QTest::newRow("not allowed") << "old" << "replay" << false << 0 << 1 << 4203 << moved;
        QTest::newRow("replay for another token") << "old" << "otherToken" << true << 0 << 1 << 4203 << moved;
        QTest::newRow("no replay") << "old" << "none" << true << 0 << 1 << 4203 << moved;
        QTest::newRow("hook fails") << "old" << "raises" << true << 0 << 1 << -1 << QStringLiteral("设备换证失败，请重试");
        QTest::newRow("token changed meanwhile") << "old" << "stale" << true << 0 << 1 << -1
                                                 << QStringLiteral("登录状态已发生变化，本次请求已取消");
    }
    void resendAfter4203()
    {
        QFETCH(QString, token);
        QFETCH(QString, hook);
        QFETCH(bool, allowRetry);
        QFETCH(int, secondCode);
        QFETCH(int, sent);
        QFETCH(int, code);
        QFETCH(QString, msg);
        setToken(token);
        // The hook gets the token the request was sent with and answers with a replay: for which
        // token it holds and which new one to use. The client keeps the function, and with it the
        // captures that this coroutine reads after its co_await.
        client().setLegacyReplayHook([this, hook](QString sentToken) -> QCoro::Task<std::optional<LegacyMigrationReplay>> {
            ++hookCalls;
            if (hook == QLatin1String("raises"))
                throw ApiException(-1, QStringLiteral("设备换证失败，请重试"));
            if (hook == QLatin1String("none"))
                co_return std::nullopt;
            // This replay names a token other than the one sent, so it does not belong to this
            // request. The client must ignore it and report the original 4203.
            if (hook == QLatin1String("otherToken"))
                co_return LegacyMigrationReplay{QStringLiteral("someone else"), QStringLiteral("new")};
            // The new token is stored before the replay is returned. In the row "stale" another
            // one is stored, so the replay's token no longer matches the session and the call is
            // cancelled instead of being resent.
            co_await storage->setString(FramePrefs::userToken,
                                        hook == QLatin1String("stale") ? QStringLiteral("signed out meanwhile")
                                                                        : QStringLiteral("new"));
            co_return LegacyMigrationReplay{sentToken, QStringLiteral("new")};
        });
        // Two replies are queued for the same address: the first request gets 4203, and a resend
        // gets the second one.
        service.script(path, TestService::failure(4203, QStringLiteral("需迁移")));
        service.script(path, secondCode ? TestService::failure(secondCode, QStringLiteral("需迁移"))
                                        : TestService::envelope(QStringLiteral("done")));

        std::optional<QString> result;
        const auto raised = raisedBy(
            client().get<QString>(path, {.allowLegacyMigrationRetry = allowRetry}), &result);
        const auto requests = service.requestsTo(path);
        QCOMPARE(requests.size(), sent);
        // The resend must go out with the token from the migration, since the old one would meet
        // the same 4203 again.
        if (sent == 2)
            QCOMPARE(requests[1].header(QStringLiteral("token")), QStringLiteral("new"));
        // The hook runs once at most, also in the row where the second answer is 4203. It is not
        // asked at all without a token or when the call does not allow a retry.
        QCOMPARE(hookCalls, !token.isEmpty() && allowRetry ? 1 : 0);
        if (code == 0) {
            QVERIFY(!raised);
            QCOMPARE(result, QStringLiteral("done"));
        } else {
            QVERIFY(raised);
            QCOMPARE(raised->code(), code);
            QCOMPARE(raised->msg(), msg);
        }
        // A second script left unused would answer the next test.
        if (sent == 1)
            await(client().get(path, {.allowLegacyMigrationRetry = false}));
    }

    void baseAddressRules_data()
    {
        // Plain http is accepted for addresses of this machine and refused elsewhere, while https
        // is accepted for a remote host.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://api.example.com/kestrova-api/api/" << true;
        QTest::newRow("loopback v4") << "http://127.0.0.1:8765/kestrova-api/api/" << true;
        QTest::newRow("loopback v4 range") << "http://127.8.9.10/kestrova-api/api/" << true;
        // Covers two more things: the host is matched regardless of case, and the slash missing at
        // the end has to be added, as the test function expects one on each accepted address.
        QTest::newRow("localhost") << "http://LocalHost:1/kestrova-api/api" << true;
        QTest::newRow("loopback v6") << "http://[::1]:8765/kestrova-api/api/" << true;
        QTest::newRow("plain http elsewhere") << "http://192.168.1.5/kestrova-api/api/" << false;
        // The host merely begins with the digits of the loopback address and is an ordinary name
        // that may lead anywhere. A comparison by prefix would let it through.
        QTest::newRow("plain http to a name") << "http://127.0.0.1.example.com/kestrova-api/api/" << false;
        QTest::newRow("other scheme") << "ftp://127.0.0.1/kestrova-api/api/" << false;
    }
    void baseAddressRules()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        const auto base = ApiAddress::check(address);
        // Exactly one of the two fields is filled: an accepted address comes without an error, and
        // a refused one is empty and comes with an error.
        QCOMPARE(!base.address.isEmpty(), accepted);
        QCOMPARE(base.error.isEmpty(), accepted);
        if (accepted)
            QVERIFY(base.address.endsWith(u'/'));
    }

    // The address is the one baseAddressRules refuses for plain http, and a token is stored, which
    // a request would have sent there unencrypted. The call has to raise with code -1.
    void refusedBaseAddressSendsNothing()
    {
        client().setBaseAddressForTesting(QStringLiteral("http://192.168.1.5/kestrova-api/api/"));
        setToken(QStringLiteral("secret"));
        const auto raised = raisedBy(client().post(path));
        QVERIFY(raised);
        QCOMPARE(raised->code(), -1);
    }

private:
    static RequestClient &client() { return RequestClient::instance(); }
    // An empty text signs out. A failed check in here marks the test as failed but returns from
    // this helper alone, so the calling test goes on with the token that was stored before.
    void setToken(const QString &token) { QVERIFY(await(storage->setString(FramePrefs::userToken, token))); }

    TestService service;
    std::shared_ptr<StorageService> storage;
    // Counted by the hook in resendAfter4203 and set back to 0 by init(), so that each row counts
    // for itself.
    int hookCalls = 0;
};

KESTROVA_TEST_GUILESS_MAIN(TestRequestClient)
#include "tst_request_client.moc"
