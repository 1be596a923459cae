/*
 * Answers HTTP requests on the loopback address from handlers and queued replies that a test sets
 * up, and logs them for the test to inspect. Each request becomes a Request, answer() settles the
 * Reply, and handleRequest() sends it at once, late, in part, on release or not at all. The queues
 * go by normalised path and give up one reply per request, so they are filled before the request
 * comes. While keys are honoured, kept answers go ahead of scripts and handlers, so a repeated
 * write is not applied twice.
 */
#include "test_service.h"

#include "kept_answers.h"

#include <QBuffer>
#include <QHttpServerRequest>
#include <QImage>
#include <QJsonArray>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

// An empty or malformed body parses to a null document and so ends as JSON null, not as an error.
QJsonValue TestService::Request::json() const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue::Null;
}

TestService::TestService(QObject *parent)
    : QAbstractHttpServer(parent)
    , m_kept(std::make_unique<KeptAnswers>())
{
}

TestService::~TestService() = default;

// A port of 0 lets the system pick a free one; listen() gives the bound port, or 0 on failure, so
// baseUrl() is usable only after this returned true.
bool TestService::start(quint16 port)
{
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QString TestService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + basePath;
}

// Handlers, queues and the log all use this spelling, or lookups would miss: "/a/b" and "a/b" both
// become "a/b". The base path is cut only from the very front, before the slashes go; a trailing
// slash stays.
QString TestService::normalise(const QString &path)
{
    QString result = path;
    if (result.startsWith(basePath))
        result = result.mid(basePath.size());
    while (result.startsWith(QLatin1Char('/')))
        result.remove(0, 1);
    return result;
}

void TestService::on(const QString &path, Handler handler, const QString &method)
{
    // Put in front because replyFor() takes the first match: a later registration overrides an
    // earlier one for the same method. An empty method matches any.
    m_handlers[normalise(path)].prepend({method.toUpper(), std::move(handler)});
}

void TestService::onPrefix(const QString &prefix, Handler handler, const QString &method)
{
    // The newest matching prefix wins, not the longest one.
    m_prefixHandlers.prepend({normalise(prefix), method.toUpper(), std::move(handler)});
}

void TestService::script(const QString &path, Reply reply)
{
    m_scripted[normalise(path)].enqueue(std::move(reply));
}

void TestService::answerLate(const QString &path, Reply late)
{
    m_late[normalise(path)].enqueue(std::move(late));
}

void TestService::interpose(const QString &path, Reply reply)
{
    m_interposed[normalise(path)].enqueue(std::move(reply));
}

void TestService::relay(const QString &path, Reply reply)
{
    m_relayed[normalise(path)].enqueue(std::move(reply));
}

TestService::Reply TestService::envelope(const QJsonValue &data, int code, const QString &msg)
{
    // A failure also travels as HTTP 200; only the code inside the body tells it from a success.
    const QJsonObject object{{QStringLiteral("code"), code},
                             {QStringLiteral("msg"), msg},
                             {QStringLiteral("data"), data}};
    return Reply{200, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

TestService::Reply TestService::failure(int code, const QString &msg, const QJsonValue &data)
{
    return envelope(data, code, msg);
}

TestService::Reply TestService::raw(int status, const QByteArray &body,
                                    const QByteArray &contentType)
{
    return Reply{status, body, contentType};
}

QByteArray TestService::png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QList<TestService::Request> TestService::requestsTo(const QString &path) const
{
    const QString key = normalise(path);
    QList<Request> found;
    for (const Request &request : m_log)
        if (request.path == key)
            found.append(request);
    return found;
}

QStringList TestService::keysSentTo(const QString &path) const
{
    QStringList keys;
    for (const Request &request : requestsTo(path))
        keys.append(request.header(QStringLiteral("idempotency-key")));
    return keys;
}

QJsonObject TestService::lastBody(const QString &path) const
{
    const QList<Request> found = requestsTo(path);
    return found.isEmpty() ? QJsonObject() : found.last().json().toObject();
}

// Order matters: a scripted reply first, then a handler for the exact path, then one for a prefix.
// A path nobody serves gets code 404 in an envelope, still under HTTP 200.
TestService::Reply TestService::replyFor(const Request &request)
{
    auto scripted = m_scripted.find(request.path);
    if (scripted != m_scripted.end() && !scripted->isEmpty())
        return scripted->dequeue();
    for (const auto &[method, handler] : m_handlers.value(request.path))
        if (method.isEmpty() || method == request.method)
            return handler(request);
    for (const auto &[prefix, method, handler] : m_prefixHandlers)
        if (request.path.startsWith(prefix) && (method.isEmpty() || method == request.method))
            return handler(request);
    return failure(404, QStringLiteral("no such path: ") + request.path);
}

TestService::Request TestService::requestOf(const QHttpServerRequest &httpRequest)
{
    Request request;
    switch (httpRequest.method()) {
    case QHttpServerRequest::Method::Get: request.method = QStringLiteral("GET"); break;
    case QHttpServerRequest::Method::Post: request.method = QStringLiteral("POST"); break;
    case QHttpServerRequest::Method::Patch: request.method = QStringLiteral("PATCH"); break;
    case QHttpServerRequest::Method::Put: request.method = QStringLiteral("PUT"); break;
    case QHttpServerRequest::Method::Delete: request.method = QStringLiteral("DELETE"); break;
    default: request.method = QStringLiteral("OTHER"); break;
    }
    request.path = normalise(httpRequest.url().path());
    request.query = httpRequest.query();
    // Header names are case-insensitive in HTTP, so they are stored in lower case and looked up
    // that way.
    for (const auto &[name, value] : httpRequest.headers())
        request.headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
    request.body = httpRequest.body();
    return request;
}

TestService::Reply TestService::answer(const Request &request)
{
    // Logged before a reply is chosen, so repeats and requests whose connection is then dropped
    // are in the log too.
    m_log.append(request);
    Q_EMIT requestReceived(request.path);
    // Replaces the ownWriteKey marker with the key this request carries, which the test cannot
    // know when it queues the reply.
    const auto ownKey = [&request](Reply reply) {
        if (reply.writeKey == Reply::ownWriteKey)
            reply.writeKey = request.header(QStringLiteral("idempotency-key")).trimmed().toUtf8();
        return reply;
    };
    // Returns before any handler runs: nothing is applied or kept, and scripted, relayed and late
    // replies stay queued for the next request.
    if (auto between = m_interposed.find(request.path); between != m_interposed.end() && !between->isEmpty()) {
        Reply reply = ownKey(between->dequeue());
        Q_EMIT requestAnswered(request.path);
        return reply;
    }
    // A write that arrives again with its key is answered as it was, never applied twice.
    const std::optional<Reply> repeat = m_honoursKeys ? m_kept->repeatOf(request) : std::nullopt;
    // A scripted reply stands in for the service and applies nothing: a repeat is handled.
    auto scripted = m_scripted.find(request.path);
    // Worked out before replyFor(), which takes the script off its queue: with one script queued,
    // a check made afterwards would find none and its reply could be kept as an applied write.
    const bool stands = !repeat && scripted != m_scripted.end() && !scripted->isEmpty();
    Reply reply = repeat ? *repeat : replyFor(request);
    if (m_honoursKeys && !repeat && !stands)
        m_kept->keep(request, reply);
    if (m_honoursKeys && !KeptAnswers::keyOf(request).isEmpty())
        reply.writeKey = request.header(QStringLiteral("idempotency-key")).trimmed().toUtf8();
    // The handler has run and its answer may be kept; only what is sent now changes. A repeat with
    // the same key finds the kept answer, not this one.
    if (auto relayed = m_relayed.find(request.path); relayed != m_relayed.end() && !relayed->isEmpty())
        reply = ownKey(relayed->dequeue());
    if (auto late = m_late.find(request.path); late != m_late.end() && !late->isEmpty()) {
        // Only the manner of sending is taken from the late reply; its status and body are
        // ignored.
        const Reply how = late->dequeue();
        reply.delayMs = how.delayMs;
        reply.hold = how.hold;
        reply.drop = how.drop;
        reply.delivery = how.delivery;
    }
    // Emitted before anything is sent, so it also comes for a reply that is held or dropped.
    Q_EMIT requestAnswered(request.path);
    return reply;
}

bool TestService::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    const Request request = requestOf(httpRequest);
    const Reply reply = answer(request);
    // The checks run from strongest to weakest: a drop overrides a partial delivery, which
    // overrides a hold, which overrides a delay. The handler's changes stand in each case.
    if (reply.drop) {
        socket->abort();
        return true;
    }
    if (reply.delivery != Reply::Delivery::whole) {
        deliver(socket, reply);
        return true;
    }
    // Shared because the responder cannot be copied and has to outlive this call when the reply
    // waits.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(httpRequest, socket));
    if (reply.hold) {
        m_held.append({responder, reply, socket, request.path});
    } else if (reply.delayMs > 0) {
        // With the socket as context, the timer does nothing once the connection is gone.
        QTimer::singleShot(reply.delayMs, socket, [responder, reply] { write(*responder, reply); });
    } else {
        write(*responder, reply);
    }
    return true;
}

// handleRequest() takes every request, so an unknown path is answered by replyFor(); this is the
// fallback the base class demands.
void TestService::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

int TestService::heldCount(const QString &path) const
{
    const QString only = normalise(path);
    return int(std::count_if(m_held.cbegin(), m_held.cend(), [&only](const Held &entry) {
        return entry.owed() && (only.isEmpty() || entry.path == only);
    }));
}

void TestService::releaseHeld(const QString &path)
{
    release(path, false);
}

void TestService::releaseFirstHeld(const QString &path)
{
    release(path, true);
}

// Takes matching entries out in the order they were held, and drops those no longer owed on the
// way. With "a", "b", "a" held, releasing the first "a" leaves "b", "a". An empty path matches
// all.
void TestService::release(const QString &path, bool firstOnly)
{
    const QString only = normalise(path);
    QList<Held> released;
    for (auto entry = m_held.begin(); entry != m_held.end();) {
        if (!entry->owed()) {
            entry = m_held.erase(entry);
        } else if (only.isEmpty() || entry->path == only) {
            released.append(*entry);
            entry = m_held.erase(entry);
            if (firstOnly)
                break;
        } else {
            ++entry;
        }
    }
    // Written after the walk, so whatever a write sets off meets a list that no longer holds these
    // entries.
    for (const Held &entry : std::as_const(released))
        write(*entry.responder, entry.reply);
}

void TestService::write(QHttpServerResponder &responder, const Reply &reply)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    if (!reply.location.isEmpty())
        responder.writeHeader("Location", reply.location);
    if (!reply.writeKey.isEmpty())
        responder.writeHeader("Idempotency-Key", reply.writeKey);
    responder.writeBody(reply.body);
}

void TestService::deliver(QTcpSocket *socket, const Reply &reply)
{
    if (reply.delivery == Reply::Delivery::closeUnanswered) {
        socket->disconnectFromHost();
        return;
    }
    // Written by hand, since a responder sends whole answers. The length announced is the full
    // body's, which is how the client notices that bytes are missing.
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " OK\r\nContent-Type: "
                  + reply.contentType
                  + (reply.writeKey.isEmpty() ? QByteArray() : "\r\nIdempotency-Key: " + reply.writeKey)
                  + "\r\nContent-Length: "
                  + QByteArray::number(reply.body.size()) + "\r\n\r\n");
    switch (reply.delivery) {
    case Reply::Delivery::whole:
    // The connection stays open with the body owed, so the client waits until its own time limit.
    case Reply::Delivery::headThenStall:
    case Reply::Delivery::closeUnanswered:
        break;
    case Reply::Delivery::cutMidBody:
        // Of 5 bytes, 2 are sent; disconnectFromHost() lets them go out before it closes.
        socket->write(reply.body.left(reply.body.size() / 2));
        socket->disconnectFromHost();
        break;
    case Reply::Delivery::trickle: {
        // A child of the socket, so it ends with the connection. It sends one byte a tick, the
        // first after one interval: 20 bytes at 100 ms take 2 seconds.
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = reply.body] {
            if (*sent >= body.size()) {
                timer->stop();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        timer->start(reply.intervalMs);
        break;
    }
    }
}
#include "moc_test_service.cpp"
