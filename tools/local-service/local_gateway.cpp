/*
 * Leads each request to the practice of its account and works hand-set faults in on the way.
 * handleRequest() takes a fault and prepares the responder, serve() waits out the delay and lines
 * up repeats of a running write, and answer() passes the request to the practice. open() has to
 * succeed before requests come in, because practiceFor() falls back on the first practice in
 * m_practices.
 */
#include "local_gateway.h"

#include "demo_practice.h"
#include "kept_answers.h"
#include "local_practice.h"

#include <QDir>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QTcpSocket>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <algorithm>

namespace {
const QString gatewayDemoAccountId = QStringLiteral("10001");
} // namespace

LocalGateway::LocalGateway(QString folder, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_folder(std::move(folder))
{
}

LocalGateway::~LocalGateway() = default;

bool LocalGateway::open(bool fresh, QString *error, QStringList *notes)
{
    // The demo practice is opened first so that it stands at the front of m_practices, where
    // practiceFor() looks for its fallback.
    if (!openPractice(LocalPractice::Kind::demo, m_folder, gatewayDemoAccountId, QString::fromLatin1(DemoPractice::mobile),
                      fresh, notes, error))
        return false;
    QDir accounts(accountsFolder());
    // Removing a folder that does not exist counts as success, so a fresh start also works on an
    // empty data folder.
    if (fresh && !accounts.removeRecursively()) {
        *error = QStringLiteral("cannot remove the accounts in %1").arg(accountsFolder());
        return false;
    }
    QStringList ids = accounts.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The folder names are account ids and sort by number: as text, "10000" would come before
    // "9999".
    std::sort(ids.begin(), ids.end(), [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
    // fresh is false here because a fresh start has already removed these folders.
    for (const QString &id : std::as_const(ids))
        if (!openPractice(LocalPractice::Kind::empty, accounts.filePath(id), id, {}, false, notes, error))
            return false;
    return true;
}

QString LocalGateway::accountsFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("accounts"));
}

LocalPractice *LocalGateway::openPractice(LocalPractice::Kind kind, const QString &folder, const QString &accountId,
                                          const QString &mobile, bool fresh, QStringList *notes, QString *error)
{
    // The practice belongs to this function until all checks have passed; an early return destroys
    // it, and m_practices never holds a half-opened one.
    auto practice = std::make_unique<LocalPractice>(kind, folder, accountId, mobile);
    // The store is locked before its state is loaded, so a folder that cannot be locked is not
    // read.
    if (!practice->store().lock(error))
        return nullptr;
    if (!practice->isListening()) {
        *error = QStringLiteral("cannot listen on 127.0.0.1 for the files of the account %1").arg(accountId);
        return nullptr;
    }
    QString message;
    const LocalStore::Loaded loaded = practice->open(fresh, &message);
    // A refused state stops the opening, whereas a broken one just adds a note and the practice is
    // used with its starting data.
    if (loaded == LocalStore::Loaded::refused) {
        *error = message;
        return nullptr;
    }
    if (loaded == LocalStore::Loaded::broken)
        notes->append(message + (kind == LocalPractice::Kind::demo
                                     ? QStringLiteral("; starting from the demo data")
                                     : QStringLiteral("; the account %1 starts empty, under no number").arg(accountId)));
    else if (!message.isEmpty())
        notes->append(message);
    m_practices.push_back(std::move(practice));
    // The pointer stays valid when the vector grows, since growing moves the unique_ptrs and not
    // the practices.
    return m_practices.back().get();
}

LocalPractice *LocalGateway::practiceOf(const QString &mobile, bool create)
{
    // The search for the number also collects the highest id, so a new account gets the next one:
    // after 10001 and 10002 comes 10003.
    qint64 lastId = 0;
    for (const auto &practice : m_practices) {
        if (practice->mobile() == mobile)
            return practice.get();
        lastId = std::max(lastId, practice->accountId().toLongLong());
    }
    if (!create)
        return nullptr;
    QString error;
    QStringList notes;
    const QString id = QString::number(lastId + 1);
    LocalPractice *practice = openPractice(LocalPractice::Kind::empty, QDir(accountsFolder()).filePath(id), id, mobile,
                                           false, &notes, &error);
    // The caller gets null after a failed opening, and practiceFor() then goes on to look at the
    // token.
    if (!practice)
        QTextStream(stderr) << error << Qt::endl;
    return practice;
}

bool LocalGateway::start(quint16 port)
{
    // listen() gives the port really used, which matters when 0 was asked for, and 0 when it
    // fails. baseUrl() is therefore of use only after a successful start.
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QString LocalGateway::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + TestService::basePath;
}

LocalPractice &LocalGateway::practiceFor(const TestService::Request &request)
{
    const QJsonObject body = request.json().toObject();
    // A sign-in goes to the account of its number, whatever token the client still sends; a
    // code for a new number opens a new account.
    const bool sendsCode = request.path == QLatin1String("verifyCode/sendCode")
                           && body.value(u"scene").toString() != QLatin1String("changeMobile");
    if (sendsCode || request.path == QLatin1String("login")) {
        const QString mobile = QString::fromUtf8(FakeSmsApi::decryptMobile(body.value(u"mobileEncrypted").toString()));
        // A login does not create an account; only sending a code does. A login with an unknown
        // number falls through to the token and, failing that, to the first practice.
        if (!mobile.isEmpty())
            if (LocalPractice *practice = practiceOf(mobile, sendsCode))
                return *practice;
    }
    // The body's pendingToken is looked at only when the header has no token.
    QString token = request.header(QStringLiteral("token"));
    if (token.isEmpty())
        token = body.value(u"pendingToken").toString();
    for (const auto &practice : m_practices)
        if (practice->ownsToken(token))
            return *practice;
    return *m_practices.front();
}

TestService::Reply LocalGateway::answer(const TestService::Request &request)
{
    LocalPractice &practice = practiceFor(request);
    // A number is one account's: another account cannot take it.
    if (request.path == QLatin1String("user/changeMobile")
        || (request.path == QLatin1String("verifyCode/sendCode")
            && request.json().toObject().value(u"scene").toString() == QLatin1String("changeMobile"))) {
        const QString mobile = QString::fromUtf8(
            FakeSmsApi::decryptMobile(request.json().toObject().value(u"mobileEncrypted").toString()));
        const LocalPractice *owner = mobile.isEmpty() ? nullptr : practiceOf(mobile, false);
        // A number nobody has, or the account's own, passes on to the practice, which gives the
        // answer. practiceOf() is asked not to create an account, since this is just a check.
        if (owner && owner != &practice)
            return TestService::failure(1, QStringLiteral("该手机号已被其他账号使用"));
    }
    return practice.answer(request);
}

TestService::Reply LocalGateway::control(const TestService::Request &request)
{
    if (request.path != QLatin1String("local-service/faults"))
        return TestService::failure(404, QStringLiteral("no such path: ") + request.path);
    // Any method besides POST and DELETE changes nothing and lists the faults. A successful change
    // answers with the list as it is afterwards.
    if (request.method == QLatin1String("POST")) {
        QString error;
        const std::optional<LocalFaults::Fault> fault = LocalFaults::parse(request.query.toString(), &error);
        if (!fault)
            return TestService::failure(400, error);
        m_faults.add(*fault);
    } else if (request.method == QLatin1String("DELETE")) {
        m_faults.clear();
    }
    return TestService::envelope(m_faults.toJson());
}

bool LocalGateway::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    const TestService::Request request = TestService::requestOf(httpRequest);
    // Control requests are handled before take(), so a fault without a path neither hits them nor
    // is used up by them, and it can still be cleared.
    if (httpRequest.url().path().startsWith(QLatin1String("/local-service/"))) {
        QHttpServerResponder responder = makeResponder(httpRequest, socket);
        TestService::write(responder, control(request));
        return true;
    }
    const std::optional<LocalFaults::Fault> fault = m_faults.take(request.path);
    std::shared_ptr<QHttpServerResponder> responder;
    // Without a responder serve() closes the connection. A fault with a code gets one even if
    // closeUnanswered is set, so the code wins.
    if (!fault || !fault->closeUnanswered || fault->code != 0)
        responder = std::make_shared<QHttpServerResponder>(makeResponder(httpRequest, socket));
    // The deadline starts here, on arrival; without a fault it is over at once. The responder can
    // only be moved, so a shared pointer lets Pending be copied into the delayed call.
    serve(Pending{request, fault, QDeadlineTimer(fault ? fault->delayMs : 0), std::move(responder), socket});
    return true;
}

void LocalGateway::serve(Pending pending)
{
    const QString key = KeptAnswers::keyOf(pending.request);
    // The line break keeps account and key apart, so different pairs cannot run together into one
    // text. A request without a key is neither queued nor registered.
    const QString flight = key.isEmpty() ? QString() : practiceFor(pending.request).accountId() + u'\n' + key;
    if (!flight.isEmpty()) {
        if (auto running = m_inFlight.find(flight); running != m_inFlight.end()) {
            running->append(std::move(pending));
            return;
        }
        // Registered before the delay begins, because repeats can arrive while the timer runs.
        m_inFlight.insert(flight, {});
    }
    // Counts what is left, not the full delay: a request with a 3000 ms fault that queued for 1000
    // ms waits 2000 more.
    const qint64 delayMs = pending.due.remainingTime();
    // Captures copies, as it may run long after serve() has returned.
    auto respond = [this, pending, flight, key] {
        const std::optional<LocalFaults::Fault> &fault = pending.fault;
        // Applied even when the client has given up waiting, as a server would.
        TestService::Reply reply = fault && fault->code != 0
                                       ? TestService::failure(fault->code, fault->code == 10020
                                                                               ? QStringLiteral("登录已失效，请重新登录")
                                                                               : QStringLiteral("服务器繁忙，请稍后重试"))
                                       : answer(pending.request);
        // A hand-set refusal comes from the same service, which honours keys.
        if (!key.isEmpty())
            reply.writeKey = pending.request.header(QStringLiteral("idempotency-key")).trimmed().toUtf8();
        // A held responder is stored to keep its connection open. Otherwise the reply is written
        // or, without a responder, the connection closed; if the client is gone, neither happens.
        if (fault && fault->holdAnswer && pending.responder)
            m_heldAnswers.append(pending.responder);
        else if (pending.client && pending.responder)
            TestService::write(*pending.responder, reply);
        else if (pending.client)
            pending.client->disconnectFromHost();
        if (flight.isEmpty())
            return;
        // The entry is taken out before the repeats are served, or they would queue behind a write
        // that is already done. If the first repeat still has a delay of its own, it registers
        // again and the others line up behind it.
        const QList<Pending> waiting = m_inFlight.take(flight);
        for (const Pending &next : waiting)
            serve(next);
    };
    if (delayMs > 0) {
        // Named once held: a repeat sent after the line is sure to find it still held.
        QTextStream(stdout) << "holding " << pending.request.path << " back " << delayMs << " ms" << Qt::endl;
        // Tied to this object, so the call is dropped if the gateway is destroyed first.
        QTimer::singleShot(std::chrono::milliseconds(delayMs), this, respond);
    } else
        respond();
}

void LocalGateway::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

#include "moc_local_gateway.cpp"
