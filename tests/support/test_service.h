#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QQueue>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <tuple>

class KeptAnswers;
class QImage;

class QHttpServerRequest;
class QHttpServerResponder;

// A loopback stand-in for the remote service: the reply envelope, a request log, handlers
// per path, one-off scripted replies and fault switches.
class TestService : public QAbstractHttpServer {
    Q_OBJECT
public:
    static inline const QString basePath = QStringLiteral("/kestrova-api/api/");

    struct Request {
        QString method;
        QString path; // relative to the base path, without leading slashes
        QUrlQuery query;
        QHash<QString, QString> headers; // names in lower case
        QByteArray body;

        QString header(const QString &name) const { return headers.value(name.toLower()); }
        bool hasHeader(const QString &name) const { return headers.contains(name.toLower()); }
        QJsonValue json() const;
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json; charset=utf-8";
        int delayMs = 0;      // answer late (past a client time-out, say)
        bool hold = false;    // keep until releaseHeld()
        bool drop = false;    // close the connection without an answer
        // How the answer goes out: whole; its head and then nothing; its body a byte per
        // intervalMs; half its body, then the connection closes; or not a byte of it before
        // the connection closes (the client's network layer then sends the request again).
        enum class Delivery { whole, headThenStall, trickle, cutMidBody, closeUnanswered };
        Delivery delivery = Delivery::whole;
        int intervalMs = 1000;
        QByteArray location;  // a Location header (a redirect)
        // The Idempotency-Key the answer names (the header, quoted): a service that honours
        // keys says so on every answer to a keyed request. For an interposed or relayed answer,
        // ownWriteKey names the key the request came with.
        QByteArray writeKey;
        static inline const QByteArray ownWriteKey = "*";
    };
    using Handler = std::function<Reply(const Request &)>;

    explicit TestService(QObject *parent = nullptr);
    ~TestService() override;

    // Listens on 127.0.0.1; port 0 picks a free one. False when it cannot listen.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/kestrova-api/api/"
    QString baseUrl() const;

    // Replies for a path ("device/sessions"); the method is matched when not empty.
    void on(const QString &path, Handler handler, const QString &method = {});
    // Replies for every path under a prefix ("ai/v2/schedule-drafts/") that has no handler
    // of its own; the path stays percent-encoded, so an id may hold "/".
    void onPrefix(const QString &prefix, Handler handler, const QString &method = {});
    // Answers the next request of a path once with this reply, before any handler.
    void script(const QString &path, Reply reply);
    // Handles the next request of a path as usual (a write is applied), then sends its answer
    // as `late` says: after its delayMs, held, broken off (its delivery), or never (drop; the
    // client's network layer then sends the request again by itself).
    void answerLate(const QString &path, Reply late);
    // Answers the next request of a path as something in between would (a Wi-Fi sign-in page,
    // a proxy's status): the service never sees it, so nothing is applied, kept or named.
    void interpose(const QString &path, Reply reply);
    // Handles the next request of a path as usual (a write is applied and its answer kept), then
    // answers it as something in between would after forwarding it: a gateway's 504, a sign-in
    // page, an envelope of its own. The reply goes out as given, naming no key unless it says so.
    void relay(const QString &path, Reply reply);

    static Reply envelope(const QJsonValue &data, int code = 0,
                          const QString &msg = QStringLiteral("success"));
    static Reply failure(int code, const QString &msg, const QJsonValue &data = QJsonValue::Null);
    static Reply raw(int status, const QByteArray &body,
                     const QByteArray &contentType = "text/plain; charset=utf-8");
    // A picture's PNG bytes, for the paths that serve files.
    static QByteArray png(const QImage &image);

    QList<Request> requests() const { return m_log; }
    QList<Request> requestsTo(const QString &path) const;
    // The Idempotency-Key of each request to the path, as sent (empty for one without).
    QStringList keysSentTo(const QString &path) const;
    // The answers of writes kept by their keys (a repeat with the same key gets its kept answer
    // instead of being handled again); per service, so per account.
    KeptAnswers &keptAnswers() { return *m_kept; }
    // A service that ignores write keys: every request is handled, none is named in its answer.
    void setHonoursWriteKeys(bool honours) { m_honoursKeys = honours; }
    bool honoursWriteKeys() const { return m_honoursKeys; }
    int countOf(const QString &path) const { return int(requestsTo(path).size()); }
    // The JSON object the last request to the path carried; empty when there was none.
    QJsonObject lastBody(const QString &path) const;
    void clearLog() { m_log.clear(); }
    // The held answers still owed (of one path, if given): a client that gave up on one (its
    // time limit, a quit) closed its connection, and that answer is owed no more.
    int heldCount(const QString &path = {}) const;
    // Sends the held answers still owed (of one path, if given); or only the one held first.
    void releaseHeld(const QString &path = {});
    void releaseFirstHeld(const QString &path = {});

    // For a server in front of this one (the local service routes each account's requests to
    // its own service): the request as the handlers see it, the answer to it as if it had come
    // in over HTTP (logged, scripted replies and handlers alike), and writing a reply.
    static Request requestOf(const QHttpServerRequest &request);
    Reply answer(const Request &request);
    static void write(QHttpServerResponder &responder, const Reply &reply);

Q_SIGNALS:
    void requestReceived(const QString &path);
    // After the handler (or a scripted reply) has answered, before the reply goes out.
    void requestAnswered(const QString &path);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Held {
        std::shared_ptr<QHttpServerResponder> responder;
        Reply reply;
        QPointer<QTcpSocket> socket; // gone once the client gave up
        QString path;
        bool owed() const { return socket && socket->state() == QAbstractSocket::ConnectedState; }
    };
    static QString normalise(const QString &path);
    void release(const QString &path, bool firstOnly);
    Reply replyFor(const Request &request);
    // The faulty deliveries, written on the socket by hand.
    static void deliver(QTcpSocket *socket, const Reply &reply);

    quint16 m_port = 0;
    QList<Request> m_log;
    QHash<QString, QList<QPair<QString, Handler>>> m_handlers;
    QList<std::tuple<QString, QString, Handler>> m_prefixHandlers; // prefix, method, handler
    QHash<QString, QQueue<Reply>> m_scripted;
    QHash<QString, QQueue<Reply>> m_late;
    QHash<QString, QQueue<Reply>> m_interposed;
    QHash<QString, QQueue<Reply>> m_relayed;
    QList<Held> m_held;
    std::unique_ptr<KeptAnswers> m_kept;
    bool m_honoursKeys = true;
};

// Test data rows carry replies.
Q_DECLARE_METATYPE(TestService::Reply)
