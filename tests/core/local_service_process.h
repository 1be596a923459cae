#pragma once

// The local service tool as a child process of a core test, on a data folder of the test's.

#include "core/http/request_client.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/prctl.h>
#endif

// The tool built beside this program; the sanitized run names its own instrumented build.
inline QString localServiceProgram()
{
    return qEnvironmentVariable("KESTROVA_LOCAL_SERVICE_PROGRAM", QStringLiteral(KESTROVA_LOCAL_SERVICE));
}

// The tool as a child process on a data folder, listening on a free port.
class LocalServiceProcess {
public:
    ~LocalServiceProcess() { stop(); }

    // Starts it and waits for its address; false when it ended first.
    bool start(const QString &folder, const QStringList &extra = {})
    {
        m_output.clear();
        m_error.clear();
        m_process.setChildProcessModifier({});
        m_process.start(localServiceProgram(),
                        QStringList{QStringLiteral("--data"), folder, QStringLiteral("--port"), QStringLiteral("0")} + extra);
        const QString address = waitFor(QStringLiteral("local service at (\\S+)"));
        if (address.isEmpty()) {
            m_error = QString::fromUtf8(m_process.readAllStandardError());
            qWarning().noquote() << "the local service did not start:" << m_error;
            return false;
        }
        m_address = address;
        RequestClient::instance().setBaseAddressForTesting(address);
        qputenv("KESTROVA_API_BASE", address.toUtf8());
        return true;
    }
    // Starts it again on the port it had, which a connection of another program may hold for
    // a moment after the kill: tried again for a few seconds while the port is taken.
    bool restartOn(const QString &folder, const QString &port)
    {
        QDeadlineTimer deadline(10000);
        while (!start(folder, {QStringLiteral("--port"), port})) {
            if (deadline.hasExpired() || !m_error.contains(u"cannot listen"))
                return false;
            QTest::qWait(200);
        }
        return true;
    }
    // The first match's first group in what it printed; empty when it ended or stayed silent.
    QString waitFor(const QString &pattern)
    {
        const QRegularExpression expression(pattern);
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
            // What matched is used up, so that the next code of the same number is waited for.
            if (const QRegularExpressionMatch match = expression.match(m_output); match.hasMatch()) {
                m_output.remove(0, match.capturedEnd());
                return match.captured(1);
            }
            if (m_process.state() == QProcess::NotRunning)
                return {};
            // The event loop runs meanwhile: a request of ours may still be on its way.
            QSignalSpy(&m_process, &QProcess::readyReadStandardOutput).wait(100);
        }
        return {};
    }
    // Ends it as a crash or a kill would: nothing is written on the way out.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished();
    }
    // Starts it as a process that the modes of the files bind, even when run as root, as a
    // user's would be: false when it ended first.
    bool startBoundByModes(const QString &folder)
    {
        m_output.clear();
#ifdef Q_OS_LINUX
        m_process.setChildProcessModifier([] { ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0); });
#endif
        m_process.start(localServiceProgram(), {QStringLiteral("--data"), folder, QStringLiteral("--port"), QStringLiteral("0")});
        return !waitFor(QStringLiteral("local service at (\\S+)")).isEmpty();
    }
    QProcess &process() { return m_process; }
    // The API's address it printed.
    QString address() const { return m_address; }

private:
    QProcess m_process;
    QString m_output;
    QString m_error;
    QString m_address;
};
