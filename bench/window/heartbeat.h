#pragma once

#include "bench_ratio.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>

// A 5 ms timer on the window's thread. The gap between two of its beats is a slice: how long the
// thread stayed away from its event loop, as the tutor feels it (input and frames wait as long).
// A step's figure is its longest slice; each slice is given to the phase of the step it ends in.
class Heartbeat : public QObject {
public:
    static constexpr int beatMs = 5;
    static constexpr double budgetMs = 50;

    struct Step {
        QString name;
        int beats = 0;
        int over = 0; // slices longer than the budget
        double longestMs = 0;
        double longestCpuMs = 0; // the window thread's processor time in that slice
        QString longestPhase;
        QStringList phases; // "<phase> <longest> ms", in order
    };

    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(beatMs);
        connect(&m_timer, &QTimer::timeout, this, &Heartbeat::beat);
        m_clock.start();
        m_timer.start();
    }

    void begin(const QString &name)
    {
        m_step = Step{name};
        m_recording = true;
        m_lastMs = nowMs();
        m_lastCpuMs = BenchRatio::threadMs();
        m_phase.clear();
        m_phaseLongest = 0;
    }
    void phase(const QString &name)
    {
        closePhase();
        m_phase = name;
    }
    Step end()
    {
        slice();
        closePhase();
        m_recording = false;
        return m_step;
    }

    // Runs the window thread's event loop until done() holds at a beat; false after the time limit.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs = 120000)
    {
        if (done())
            return true;
        QEventLoop loop;
        bool timedOut = false;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        limit.start(timeoutMs);
        m_done = [&] {
            if (done())
                loop.quit();
        };
        loop.exec();
        m_done = nullptr;
        return !timedOut;
    }

private:
    double nowMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    void beat()
    {
        if (m_recording) {
            slice();
            ++m_step.beats;
        }
        if (m_done)
            m_done();
    }
    void slice()
    {
        const double now = nowMs();
        const double cpu = BenchRatio::threadMs();
        const double ms = now - m_lastMs;
        if (ms > budgetMs)
            ++m_step.over;
        if (ms > m_step.longestMs) {
            m_step.longestMs = ms;
            m_step.longestCpuMs = cpu - m_lastCpuMs;
            m_step.longestPhase = m_phase;
        }
        m_phaseLongest = std::max(m_phaseLongest, ms);
        m_lastMs = now;
        m_lastCpuMs = cpu;
    }
    void closePhase()
    {
        if (!m_phase.isEmpty())
            m_step.phases << QStringLiteral("%1 %2 ms").arg(m_phase).arg(m_phaseLongest, 0, 'f', 1);
        m_phaseLongest = 0;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_recording = false;
    Step m_step;
    QString m_phase;
    double m_phaseLongest = 0;
    double m_lastMs = 0;
    double m_lastCpuMs = 0;
    std::function<void()> m_done;
};
