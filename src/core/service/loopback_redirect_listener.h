#pragma once

#include <QObject>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

class QTcpServer;
class QTcpSocket;

// Waits on 127.0.0.1 for the browser to come back from an identity provider's sign-in page.
// Each request for the redirect path is handed to the judge, whose answer is the page the
// browser shows; anything else is answered "not found". Requests are read up to 8 KiB.
class LoopbackRedirectListener : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QString text; // shown in the browser as a plain page
    };
    using Judge = std::function<Answer(const QUrlQuery &query)>;

    explicit LoopbackRedirectListener(Judge judge, QObject *parent = nullptr);
    ~LoopbackRedirectListener() override;

    // Port 0 takes any free port. False when nothing can listen there.
    bool listen(quint16 port);
    // "http://127.0.0.1:<port>/", valid once listening.
    QUrl redirectUri() const;
    // Stops listening and drops every connection still open.
    void close();

private:
    void accept();
    void read(QTcpSocket *socket);
    static void answer(QTcpSocket *socket, const Answer &page);

    Judge m_judge;
    QTcpServer *m_server;
};
