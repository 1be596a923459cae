#pragma once

#include "bench_ratio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

// Times every event the window's thread handles at the top level, nested sends included in it;
// events of other threads (a loopback service's) are not counted.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool recording = false;
    double longestMs = 0;
    // How many events were timed since the last reset, and what the longest was.
    int events = 0;
    QString longestWhat;
    // Every timed event's time, its wall time and what it was, when asked for.
    struct Timed {
        double ms = 0;
        double wallMs = 0;
        QString what;
    };
    bool keepAll = false;
    std::vector<Timed> all;

    void reset()
    {
        longestMs = 0;
        events = 0;
        longestWhat.clear();
        all.clear();
    }

    // Runs start as one event of the window's thread and times every event until done() holds
    // and two frames more; a wait past two minutes, or nothing timed, ends the benchmark.
    double timeUntil(const std::function<void()> &start, const std::function<bool()> &done, const char *what)
    {
        reset();
        recording = true;
        QTimer::singleShot(0, this, start);
        const bool ended = QTest::qWaitFor(done, 120000);
        QTest::qWait(40);
        recording = false;
        if (!ended)
            qFatal("%s did not end", what);
        if (events == 0 || longestMs <= 0) {
            std::fprintf(stderr, "%s: no event was timed (%d events, longest %.3f ms)\n", what, events, longestMs);
            std::exit(1);
        }
        return longestMs;
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Other threads (Qt's network thread, a loopback service's) pass through untouched: the
        // depth below is the window thread's alone, and counting their events in it lost updates
        // and left it above zero, after which nothing was timed.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (m_depth > 0 || !recording)
            return nested(receiver, event);
        // Named before: an event may delete its receiver (and itself).
        const char *receiverClass = receiver ? receiver->metaObject()->className() : "nothing";
        const int type = int(event->type());
        const double before = BenchRatio::threadMs();
        const qint64 wallBefore = keepAll ? m_wall.nsecsElapsed() : 0;
        const bool result = nested(receiver, event);
        const double used = BenchRatio::threadMs() - before;
        ++events;
        if (used > longestMs || keepAll) {
            const QString what = QStringLiteral("%1 to %2").arg(type).arg(QString::fromLatin1(receiverClass));
            if (keepAll)
                all.push_back({used, double(m_wall.nsecsElapsed() - wallBefore) / 1e6, what});
            if (used > longestMs) {
                longestMs = used;
                longestWhat = what;
            }
        }
        return result;
    }

    // Only warnings and worse reach the console: the client's request log would drown the
    // figures.
    static void quietLog()
    {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                std::fprintf(stderr, "%s\n", qPrintable(message));
        });
    }

    static QString loadAverage()
    {
        QFile file(QStringLiteral("/proc/loadavg"));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("unknown");
        return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
    }

private:
    bool nested(QObject *receiver, QEvent *event)
    {
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        return result;
    }
    int m_depth = 0;
    QElapsedTimer m_wall = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
};
