#include "local_gateway.h"

#include "demo_practice.h"
#include "local_practice.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

namespace {
const QString demoAccountId = QStringLiteral("10001");
} // namespace

LocalGateway::LocalGateway(QString folder, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_folder(std::move(folder))
{
}

LocalGateway::~LocalGateway() = default;

bool LocalGateway::open(bool fresh, QString *error, QStringList *notes)
{
    auto demo = std::make_unique<LocalPractice>(LocalPractice::Kind::demo, m_folder, demoAccountId,
                                                QString::fromLatin1(DemoPractice::mobile));
    if (!demo->store().lock(error))
        return false;
    if (!demo->isListening()) {
        *error = QStringLiteral("cannot listen on 127.0.0.1 for the files of the demo account");
        return false;
    }
    QString message;
    const LocalStore::Loaded loaded = demo->open(fresh, &message);
    if (loaded == LocalStore::Loaded::refused) {
        *error = message;
        return false;
    }
    if (loaded == LocalStore::Loaded::broken)
        notes->append(message + QStringLiteral("; starting from the demo data"));
    m_practices.push_back(std::move(demo));
    return true;
}

bool LocalGateway::start(quint16 port)
{
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QString LocalGateway::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + TestService::basePath;
}

LocalPractice &LocalGateway::practiceFor(const TestService::Request &)
{
    return *m_practices.front();
}

TestService::Reply LocalGateway::answer(const TestService::Request &request)
{
    return practiceFor(request).answer(request);
}

bool LocalGateway::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(httpRequest, socket);
    TestService::write(responder, answer(TestService::requestOf(httpRequest)));
    return true;
}

void LocalGateway::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

#include "moc_local_gateway.cpp"
