/*
 * Runs a small HTTP server on the loopback address that takes the browser's redirect and shows a
 * plain page in return. accept adopts each connection, read waits for the complete request head
 * and checks it, and the judge turns the query into the page that answer sends. Call listen before
 * redirectUri, because the port comes from the running server. Sockets belong to the listener
 * until they are answered, which decides what close drops.
 */
#include "core/service/loopback_redirect_listener.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr qsizetype loopbackRequestLimit = 8 * 1024;
}

LoopbackRedirectListener::LoopbackRedirectListener(Judge judge, QObject *parent)
    : QObject(parent)
    , m_judge(std::move(judge))
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackRedirectListener::accept);
}

LoopbackRedirectListener::~LoopbackRedirectListener() = default;

bool LoopbackRedirectListener::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

QUrl LoopbackRedirectListener::redirectUri() const
{
    QUrl uri;
    uri.setScheme(QStringLiteral("http"));
    uri.setHost(QStringLiteral("127.0.0.1"));
    uri.setPort(m_server->serverPort());
    uri.setPath(QStringLiteral("/"));
    return uri;
}

void LoopbackRedirectListener::close()
{
    m_server->close();
    // Finds the sockets adopted in accept; answered ones have already moved to the application and
    // can finish sending.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>()) {
        socket->abort();
        socket->deleteLater();
    }
}

void LoopbackRedirectListener::accept()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackRedirectListener::read(QTcpSocket *socket)
{
    if (socket->property("answered").toBool())
        return;
    // Peeking leaves the bytes in the socket, so a head that comes in pieces is seen from its
    // start at each readyRead and needs no buffer here.
    const QByteArray head = socket->peek(loopbackRequestLimit);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() >= loopbackRequestLimit)
            answer(socket, {431, QStringLiteral("Request too large")});
        return;
    }
    socket->setProperty("answered", true);
    // "GET /?code=...&state=... HTTP/1.1"
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || requestLine.at(0) != "GET") {
        answer(socket, {405, QStringLiteral("Method not allowed")});
        return;
    }
    const QUrl target(QString::fromLatin1(requestLine.at(1)));
    // "/?code=a&state=b" has the path "/" and passes; "/favicon.ico", which browsers ask for
    // unprompted, stops here and does not reach the judge.
    if (target.path() != QLatin1String("/")) {
        answer(socket, {404, QStringLiteral("Not found")});
        return;
    }
    // The socket is still the listener's child while the judge runs, so a judge that calls close()
    // aborts it and loses its page; close after the answer.
    answer(socket, m_judge(QUrlQuery(target)));
}

void LoopbackRedirectListener::answer(QTcpSocket *socket, const Answer &page)
{
    // Content-Length counts bytes, so the size is taken after the UTF-8 encoding.
    const QByteArray body = page.text.toUtf8();
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(page.status) + " \r\n";
    reply += "Content-Type: text/plain; charset=utf-8\r\n";
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    reply += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    socket->write(reply + body);
    // An answered page still goes out when the listener closes right after.
    socket->setParent(QCoreApplication::instance());
    // Closes only after the pending bytes are written. The timer below removes a socket whose peer
    // does not let that finish.
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    else
        QTimer::singleShot(5000, socket, &QObject::deleteLater);
}
#include "moc_loopback_redirect_listener.cpp"
