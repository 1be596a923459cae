#pragma once

#include "local_faults.h"
#include "local_practice.h"
#include "test_service.h"

#include <QAbstractHttpServer>
#include <QDeadlineTimer>
#include <QHash>
#include <QPointer>
#include <QTcpSocket>
#include <memory>
#include <optional>
#include <vector>

// The local service's one address: it answers each request from the practice of the account
// it belongs to, and only once that practice has stored what the request changed. Each mobile
// number is an account: the demo number's practice is kept in the data folder itself, every
// other one, empty at first, in "accounts/<account id>/".
class LocalGateway : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit LocalGateway(QString folder, QObject *parent = nullptr);
    ~LocalGateway() override;

    // Opens the stored accounts (fresh: the demo practice alone, the stored ones dropped); false
    // with the reason in *error when one cannot be opened. Reports of states kept aside go to
    // *notes.
    bool open(bool fresh, QString *error, QStringList *notes);
    // Listens on 127.0.0.1; port 0 picks a free one.
    bool start(quint16 port);
    QString baseUrl() const;
    LocalFaults &faults() { return m_faults; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // A request on its way: what it asked, its fault, and where its answer goes.
    struct Pending {
        TestService::Request request;
        std::optional<LocalFaults::Fault> fault;
        QDeadlineTimer due; // the fault's delay counts from arrival, waiting included
        std::shared_ptr<QHttpServerResponder> responder; // none: closed without an answer
        QPointer<QTcpSocket> client;
    };
    // Applies and answers a request once its fault's delay is over; one held back is named on
    // the standard output. A write whose key is still being handled waits for it, then gets its
    // kept answer.
    void serve(Pending pending);
    TestService::Reply answer(const TestService::Request &request);
    // "/local-service/faults": GET lists the faults, POST adds the one its query describes,
    // DELETE clears them.
    TestService::Reply control(const TestService::Request &request);
    // The practice of the number a sign-in names, of the token a request carries, or else the
    // demo one (which refuses a token it does not know).
    LocalPractice &practiceFor(const TestService::Request &request);
    // The account of the number; a new, empty one when asked to and there is none.
    LocalPractice *practiceOf(const QString &mobile, bool create);
    // Opens an account's practice in its folder; null (with the reason in *error) when it cannot be.
    LocalPractice *openPractice(LocalPractice::Kind kind, const QString &folder, const QString &accountId,
                                const QString &mobile, bool fresh, QStringList *notes, QString *error);
    QString accountsFolder() const;

    QString m_folder;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<LocalPractice>> m_practices;
    LocalFaults m_faults;
    // The writes being handled, by account and key, with the repeats waiting for them.
    QHash<QString, QList<Pending>> m_inFlight;
    // The answers a fault holds for good, their connections open until the client gives up.
    QList<std::shared_ptr<QHttpServerResponder>> m_heldAnswers;
};
