// Runs the loopback test service standalone so the app can be tried by hand; its state
// outlives the process in a data folder.
#include "demo_practice.h"
#include "local_gateway.h"
#include "local_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler writes to end 1 and the event loop watches end 0.
int stopPipe[2] = {-1, -1};

// Runs in the middle of whatever the signal interrupted, where few calls are allowed: write() is
// one of them, QCoreApplication::quit() is not. So it passes on a single byte and leaves the quit
// to the event loop.
void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

// An ordinary stop (SIGTERM, SIGINT, SIGQUIT, SIGHUP) quits the event loop, so the stores
// close their databases on the way out and practice.db alone holds the practice.
void quitOnStopSignals(QCoreApplication &app)
{
    // Without the socket pair no handler is installed, and the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, stopPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        // The byte is not read, so the socket stays readable and the notifier would fire again and
        // again if left enabled.
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, once the socket pair and its notifier exist, so the handler cannot run while
    // stopPipe still holds -1.
    for (const int signal : {SIGTERM, SIGINT, SIGQUIT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
} // namespace
#endif

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("local-service"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on"),
                                  QStringLiteral("port"), QStringLiteral("8765"));
    QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the stored state"),
                                  QStringLiteral("folder"), LocalStore::defaultFolder());
    QCommandLineOption freshOption(QStringLiteral("fresh"),
                                   QStringLiteral("Start from the demo data, replacing the stored state"));
    QCommandLineOption faultOption(QStringLiteral("fault"),
                                   QStringLiteral("A fault to answer with, e.g. \"path=member/addMemberV2&delayMs=3000\" "
                                                  "or \"path=userInfo&code=10020&times=1\" (repeatable; see the README)"),
                                   QStringLiteral("query"));
    parser.addOptions({portOption, dataOption, freshOption, faultOption});
    parser.process(app);

#ifdef Q_OS_UNIX
    // Needs the application object, which owns the notifier. A signal that comes before exec()
    // leaves its byte in the socket until the event loop looks.
    quitOnStopSignals(app);
#endif
    QTextStream err(stderr);
    LocalGateway gateway(parser.value(dataOption));
    // Parsed before open(), so a malformed fault ends the run with code 1 before --fresh is acted
    // on.
    for (const QString &query : parser.values(faultOption)) {
        QString error;
        const std::optional<LocalFaults::Fault> fault = LocalFaults::parse(query, &error);
        if (!fault) {
            err << error << Qt::endl;
            return 1;
        }
        gateway.faults().add(*fault);
    }
    const bool fresh = parser.isSet(freshOption);
    QString error;
    QStringList notes;
    const bool opened = gateway.open(fresh, &error, &notes);
    // Printed before the result is looked at, so a failed opening shows its notes as well as its
    // error.
    for (const QString &note : std::as_const(notes))
        err << note << Qt::endl;
    if (!opened) {
        err << error << Qt::endl;
        return 1;
    }
    if (!gateway.start(quint16(parser.value(portOption).toUInt()))) {
        err << "cannot listen on 127.0.0.1:" << parser.value(portOption) << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "data in " << QDir::toNativeSeparators(parser.value(dataOption))
                        << (fresh ? " (started afresh)" : "") << Qt::endl;
    QTextStream(stdout) << "sign in with " << DemoPractice::mobile
                        << " for the demo practice, with any other number for a practice of its own" << Qt::endl;
    QTextStream(stdout) << "local service at " << gateway.baseUrl() << Qt::endl;
    // The gateway is a local made after app, so once the loop ends it is destroyed first, while
    // the application object still exists.
    return app.exec();
}
