// The media upload end to end against the loopback service: the form, the one header, the
// progress, the reply rules and the failures.
#include "test_registry.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/api_exception.h"
#include "core/http/unsettled_writes.h"
#include "core/http/upload/media_upload_client.h"
#include "core/service/storage_service.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "test_service.h"

#include <QDir>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using TestEnv::await;

namespace {
// Runs MediaUploadClient against a TestService on this machine. A test scripts the reply for a
// path and awaits the upload, mostly through raisedBy, which turns an ApiException into a value to
// compare. It then reads the recorded request and takes its body apart with formParts. The
// service, the stored token, the temporary folder and the clip are shared by the tests, so init()
// clears the log and the token before each one, and a test that changes the base address has to
// put it back.
const QString uploadPath = QStringLiteral("lesson/note/media/upload");

// One part of the form as raw bytes. A header that the part does not have leaves its field empty.
struct FormPart {
    QByteArray disposition;
    QByteArray contentType;
    QByteArray body;
};

// The parts of a multipart/form-data body by field name.
QHash<QString, FormPart> formParts(const TestService::Request &request)
{
    const QString type = request.header(QStringLiteral("content-type"));
    // The 9 below is the length of "boundary=". Everything after it is taken, so the boundary has
    // to be the last parameter of the header.
    const qsizetype at = type.indexOf(QLatin1String("boundary="));
    QByteArray boundary = type.mid(at + 9).toLatin1();
    // Quotes may surround the boundary in the header but are not part of the delimiter in the
    // body.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    QHash<QString, FormPart> parts;
    const QByteArray all = request.body;
    const QByteArray delimiter = "--" + boundary;
    // The line break before a delimiter belongs to the delimiter. Searching for both together
    // keeps two extra bytes out of each part's body.
    const QByteArray nextDelimiter = "\r\n" + delimiter;
    qsizetype from = all.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        // Two dashes right after a delimiter mark the end of the form.
        if (all.mid(from, 2) == "--")
            break;
        from += 2; // CRLF after the delimiter
        const qsizetype next = all.indexOf(nextDelimiter, from);
        const QByteArray part = all.mid(from, next - from);
        // An empty line parts the headers from the content, and its four bytes are skipped for the
        // body.
        const qsizetype headEnd = part.indexOf("\r\n\r\n");
        FormPart parsed;
        parsed.body = part.mid(headEnd + 4);
        // Splitting at the line feed leaves a carriage return on the line, which trimmed()
        // removes.
        for (const QByteArray &line : part.left(headEnd).split('\n')) {
            const QByteArray header = line.trimmed();
            // Only the comparison is in lower case. The value is cut from the untouched line, so
            // the letter case of a file name is kept.
            if (header.toLower().startsWith("content-disposition:"))
                parsed.disposition = header.mid(20).trimmed();
            else if (header.toLower().startsWith("content-type:"))
                parsed.contentType = header.mid(13).trimmed();
        }
        // The first match is taken, and filename=" also contains this text, so the field name has
        // to come before the file name. In form-data; name="file" the match is at 11, the value
        // starts at 17 and the closing quote is at 21, which gives a length of 21 - 11 - 6 = 4.
        const qsizetype nameAt = parsed.disposition.indexOf("name=\"");
        const QByteArray name = parsed.disposition.mid(
            nameAt + 6, parsed.disposition.indexOf('"', nameAt + 6) - nameAt - 6);
        // A repeated field name replaces the earlier part, so the size of the result counts
        // distinct names and not parts.
        parts.insert(QString::fromUtf8(name), parsed);
        // Steps over the line break only, so that from stands on the delimiter again, as the top
        // of the loop expects.
        from = next + 2;
    }
    return parts;
}

// The exception an upload raised, or null when it completed (with its data in *result).
std::shared_ptr<ApiException> raisedBy(QCoro::Task<QJsonObject> task, QJsonObject *result = nullptr)
{
    // Only ApiException is caught here. An exception of another type goes on to the caller, which
    // is why the missing-file test awaits the upload directly.
    try {
        const QJsonObject data = await(std::move(task));
        if (result)
            *result = data;
    } catch (const ApiException &exception) {
        // The caught object ends with this block, so the caller gets a copy that outlives it.
        return exception.clone();
    }
    return nullptr;
}
} // namespace

class TestMediaUploadClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The service has to run before its address is read for the environment variable below.
        QVERIFY(service.start());
        qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
        storage = TestEnv::putFreshStorage();
        QVERIFY(folder.isValid());
        // 300 * 1024 is 307200 bytes. The form test builds the same content again to compare, so
        // size and letter have to change in both places.
        clip = writeFile(QStringLiteral("clip.mp4"), QByteArray(300 * 1024, 'v'));
    }

    void init()
    {
        // The counts and the first() calls in the tests assume that the log holds only requests of
        // the current test.
        service.clearLog();
        setToken({});
        // An upload left unknown by an earlier test (a reply not the service's) is never asked
        // about in between a test's own calls, where it would take their scripted replies.
        UnsettledWrites::instance().resetForTesting();
        UnsettledWrites::instance().setPauseForTesting(600000);
    }

    void sendsTheFormWithTheTokenAlone()
    {
        setToken(QStringLiteral("session-token"));
        const QJsonObject stored { { QStringLiteral("id"), QStringLiteral("m1") },
            { QStringLiteral("mediaUrl"), QStringLiteral("https://cdn/clip.mp4") },
            { QStringLiteral("auditStatus"), 0 } };
        service.script(uploadPath, TestService::envelope(stored));
        // The callback below writes here by reference. That holds because raisedBy waits for the
        // upload to end before it returns.
        QList<std::pair<qint64, qint64>> progress;
        QJsonObject result;
        const auto raised
            = raisedBy(MediaUploadClient().upload(clip,
                           { { QStringLiteral("lessonId"), QStringLiteral("L-7") },
                               { QStringLiteral("section"), QStringLiteral("homework") },
                               { QStringLiteral("mediaType"), 1 },
                               { QStringLiteral("clientRequestId"), QStringLiteral("c-1") } },
                           [&](qint64 sent, qint64 total) {
                               progress.append({ sent, total });
                           }),
                &result);
        QVERIFY2(!raised, raised ? raised->what() : "");
        // The caller gets the data object alone, without the envelope the service wrapped around
        // it.
        QCOMPARE(result, stored);

        QCOMPARE(service.countOf(uploadPath), 1);
        const TestService::Request request = service.requestsTo(uploadPath).first();
        QCOMPARE(request.method, QStringLiteral("POST"));
        QCOMPARE(request.header(QStringLiteral("token")), QStringLiteral("session-token"));
        // None of these six headers may go out with an upload. The second argument of QVERIFY2
        // names the one that did.
        for (const char *shared : { "appVersionCode", "os", "deviceId", "deviceType",
                 "deviceNameBase64", "X-Session-Migration-Capable" })
            QVERIFY2(!request.hasHeader(QLatin1String(shared)), shared);

        const auto parts = formParts(request);
        // The four fields given above and the file itself.
        QCOMPARE(parts.size(), 5);
        QCOMPARE(parts.value(QStringLiteral("lessonId")).body, QByteArray("L-7"));
        QCOMPARE(parts.value(QStringLiteral("section")).body, QByteArray("homework"));
        // The number 1 from the field map travels as the text "1".
        QCOMPARE(parts.value(QStringLiteral("mediaType")).body, QByteArray("1"));
        QCOMPARE(parts.value(QStringLiteral("clientRequestId")).body, QByteArray("c-1"));
        const FormPart file = parts.value(QStringLiteral("file"));
        QVERIFY2(file.disposition.contains("filename=\"clip.mp4\""), file.disposition.constData());
        QCOMPARE(file.body, QByteArray(300 * 1024, 'v'));

        // Sent bytes grow to the whole body.
        QVERIFY(!progress.isEmpty());
        // Searches from the end for the last step with a known total, since a step without one
        // cannot show that the upload was complete.
        const auto last = std::find_if(
            progress.crbegin(), progress.crend(), [](const auto &step) { return step.second > 0; });
        QVERIFY(last != progress.crend());
        QCOMPARE(last->first, last->second);
        // The total covers the whole form with its delimiters and part headers, so it is larger
        // than the 307200 bytes of the clip.
        QCOMPARE(last->second, qint64(request.body.size()));
        // Starts at 1 because each step is compared with the one before it. Equal values pass,
        // falling ones do not.
        for (qsizetype i = 1; i < progress.size(); ++i)
            if (progress[i].second > 0)
                QVERIFY(progress[i].first >= progress[i - 1].first);
    }

    // Bytes to another path, in a part that names no file and has no type of its own.
    void sendsBytesInABarePart()
    {
        const QString avatarPath = QStringLiteral("user/uploadAvatar");
        service.script(avatarPath, TestService::envelope(QJsonObject { { QStringLiteral("avatarUrl"), QStringLiteral("a") } }));
        MediaUploadClient::Upload upload;
        upload.path = avatarPath;
        // The length counts two escaped bytes and four letters. The second escape ends at the j,
        // which is not a hex digit.
        upload.file.bytes = QByteArray("\xFF\xD8jpeg", 6);
        QJsonObject result;
        const auto raised = raisedBy(MediaUploadClient().send(upload), &result);
        QVERIFY2(!raised, raised ? raised->what() : "");
        QCOMPARE(result.value(QStringLiteral("avatarUrl")).toString(), QStringLiteral("a"));
        const auto parts = formParts(service.requestsTo(avatarPath).first());
        // With no fields set, the file is the only part of the form.
        QCOMPARE(parts.keys(), QStringList { QStringLiteral("file") });
        const FormPart file = parts.value(QStringLiteral("file"));
        // The whole value is compared, so even an empty filename would fail here.
        QCOMPARE(file.disposition, QByteArray("form-data; name=\"file\""));
        QCOMPARE(file.contentType, QByteArray());
        QCOMPARE(file.body, upload.file.bytes);
    }

    void noTokenNoHeader()
    {
        service.script(uploadPath, TestService::envelope(QJsonObject {}));
        QVERIFY(!raisedBy(MediaUploadClient().upload(clip, {})));
        // init() has stored an empty token, and for that the header must be left out rather than
        // sent without a value.
        QVERIFY(!service.requestsTo(uploadPath).first().hasHeader(QStringLiteral("token")));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("stored"); // the name in the test folder
        QTest::addColumn<QByteArray>("filename"); // as it appears in the part header
        // On Linux and macOS this is a single file name with backslashes in it, so the client has
        // to cut at the backslash itself and cannot leave it to the platform's path rules.
        QTest::newRow("windows path")
            << QStringLiteral("C:\\notes\\clip.mp4") << QByteArray("\"clip.mp4\"");
        QTest::newRow("sub folder") << QStringLiteral("sub/clip.mp4") << QByteArray("\"clip.mp4\"");
        QTest::newRow("chinese") << QStringLiteral("课堂.jpg")
                                 << QStringLiteral("\"课堂.jpg\"").toUtf8();
        // Would end the header or forge another one.
        QTest::newRow("quote and line break")
            << QStringLiteral("a\"b\r\nX-Evil: 1.jpg") << QByteArray("\"a%22bX-Evil: 1.jpg\"");
    }
    void fileNames()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, filename);
        const QString path = writeFile(stored, "data");
        service.script(uploadPath, TestService::envelope(QJsonObject {}));
        QVERIFY(!raisedBy(MediaUploadClient().upload(path, {})));
        const auto parts = formParts(service.requestsTo(uploadPath).first());
        const FormPart file = parts.value(QStringLiteral("file"));
        // Comparing the full header shows what happens to special characters: a quote becomes %22
        // and a line break is dropped, so the name stays within one header line.
        QCOMPARE(file.disposition, "form-data; name=\"file\"; filename=" + filename);
        QCOMPARE(file.body, QByteArray("data"));
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("code");
        // A null string stands for no message at all, which failures() turns into nullopt.
        QTest::addColumn<QString>("msg"); // null: no message
        const QString pickFailed = QStringLiteral("无法读取所选文件");
        const QString gateway = QStringLiteral("文件过大或网关限制，请压缩后重试");
        // A code in quotes does not count as a success code. The reply is treated like one that is
        // not JSON and gives -1 with the client's own message.
        QTest::newRow("code 0 as text")
            << 200 << QByteArray(R"({"code":"0","msg":"ok","data":{}})") << qint64(-1) << pickFailed;
        // Code 0 alone is not enough. Without data the upload still fails, but code and message
        // are those of the reply.
        QTest::newRow("code 0 without data")
            << 200 << QByteArray(R"({"code":0,"msg":"无数据","data":null})") << qint64(0)
            << "无数据";
        QTest::newRow("other code")
            << 200 << QByteArray(R"({"code":7,"msg":"课时不足"})") << qint64(7) << "课时不足";
        QTest::newRow("no message") << 200 << QByteArray(R"({"code":9})") << qint64(9) << QString();
        QTest::newRow("html") << 200 << QByteArray("<html>busy</html>") << qint64(-1) << pickFailed;
        QTest::newRow("a list") << 200 << QByteArray("[1,2]") << qint64(-1) << pickFailed;
        // The body would be a full success under status 200, so the status alone decides here.
        QTest::newRow("201 is not 200")
            << 201 << QByteArray(R"({"code":0,"msg":"created","data":{}})") << qint64(-1) << pickFailed;
        QTest::newRow("413 html") << 413 << QByteArray("<html>Request Entity Too Large</html>")
                                  << qint64(413) << gateway;
        // For 413 the body is ignored: the status becomes the code, and the server's own code 7
        // and message are dropped.
        QTest::newRow("413 with a code")
            << 413 << QByteArray(R"({"code":7,"msg":"x"})") << qint64(413) << gateway;
        // Unlike 413, another error status lets the code and message of a readable body through.
        QTest::newRow("500 with a code") << 500 << QByteArray(R"({"code":10020,"msg":"登录过期"})")
                                         << qint64(10020) << "登录过期";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, code);
        QFETCH(QString, msg);
        // Each body goes out as JSON, even the HTML ones, so the client has to judge the content
        // and not the declared type.
        service.script(uploadPath, TestService::raw(status, body, "application/json"));
        const auto raised = raisedBy(MediaUploadClient().upload(clip, {}));
        // Has to come first, since the checks below dereference the result.
        QVERIFY(raised);
        QCOMPARE(raised->code(), code);
        QCOMPARE(raised->msg(), msg.isNull() ? std::nullopt : std::optional<QString>(msg));
    }

    void expiredSessionIsNotResent()
    {
        setToken(QStringLiteral("old"));
        service.script(uploadPath, TestService::failure(4203, QStringLiteral("会话已迁移")));
        QCOMPARE(raisedBy(MediaUploadClient().upload(clip, {}))->code(), 4203);
        // A second request here would mean that the client had sent the file again after the
        // session error.
        QCOMPARE(service.countOf(uploadPath), 1);
    }

    void receiveTimeout()
    {
        MediaUploadClient client;
        // Only the third limit is short. The held reply runs into it, and the message expected
        // below is the one for a missing response.
        client.setTimeoutsForTesting({ 1000, 1000, 300 });
        TestService::Reply held = TestService::envelope(QJsonObject {});
        held.hold = true;
        service.script(uploadPath, held);
        const auto raised = raisedBy(client.upload(clip, {}));
        QCOMPARE(raised->code(), -1);
        QCOMPARE(raised->msg(), QStringLiteral("响应超时"));
        // Lets the held reply go, so that it does not stay open into the tests that follow.
        service.releaseHeld();
    }

    void unreachableServer()
    {
        // Listening without a port number gets a free one from the system. Once the socket is
        // closed, nothing answers there and the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        qputenv("KESTROVA_API_BASE",
            QStringLiteral("http://127.0.0.1:%1/kestrova-api/api/").arg(port).toUtf8());
        const auto raised = raisedBy(MediaUploadClient().upload(clip, {}));
        // Restored before the checks, because a failing QCOMPARE returns at once and would leave
        // the later tests with the dead address.
        qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
        QCOMPARE(raised->code(), -1);
        QCOMPARE(raised->msg(),
            QStringLiteral("当前网络无法连接服务器，请检查网络后重试"));
    }

    void unreadableFileSendsNothing()
    {
        // The file error comes as std::runtime_error and not as ApiException, so callers have to
        // handle both kinds.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            await(MediaUploadClient().upload(folder.filePath(QStringLiteral("gone.mp4")), {})));
        QCOMPARE(service.countOf(uploadPath), 0);
    }

private:
    void setToken(const QString &token)
    {
        // Waits until the token is stored, so an upload started next sees it. A failure here
        // leaves only this helper, and the calling test runs on, though marked as failed.
        QVERIFY(await(storage->setString(FramePrefs::userToken, token)));
    }

    // Returns the full path, creates missing folders and overwrites a file of the same name. If
    // the content cannot be written whole, the entire run is aborted.
    QString writeFile(const QString &relative, const QByteArray &content)
    {
        const QString path = folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the test file");
        // The QFile closes on return and flushes its buffer, so the content is complete when the
        // caller uploads it.
        return path;
    }

    TestService service;
    std::shared_ptr<StorageService> storage;
    // Removes itself with everything in it when the test object is destroyed.
    QTemporaryDir folder;
    QString clip;
};

KESTROVA_TEST_GUILESS_MAIN(TestMediaUploadClient)
#include "tst_media_upload_client.moc"
