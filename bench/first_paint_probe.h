#pragma once

// Shared by the two programs bench_first_paint starts: Qt Widgets only, so the baseline links
// nothing of ours.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace FirstPaintProbe {

inline double clockMs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The process's peak resident memory so far, in KiB ("VmHWM").
inline long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Once the widget of that name (or any widget, for an empty name) has first been painted and
// flushed, notes the processor time and the monotonic clock; a second later, once what the
// first frame put off has run, the peak resident memory; then prints
// "<processor ms> <monotonic ms> <peak KiB>" and ends the process.
class Watch : public QObject {
public:
    explicit Watch(QString name)
        : m_name(std::move(name))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && shows(watched)) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [this] {
                m_processMs = clockMs(CLOCK_PROCESS_CPUTIME_ID);
                m_paintedAt = clockMs(CLOCK_MONOTONIC);
                QTimer::singleShot(1000, qApp, [this] {
                    std::printf("%.3f %.3f %ld\n", m_processMs, m_paintedAt, peakResidentKiB());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            });
        }
        return false;
    }

private:
    bool shows(QObject *watched) const
    {
        for (QObject *object = watched; object; object = object->parent()) {
            if (m_name.isEmpty() ? object->isWidgetType() : object->objectName() == m_name)
                return true;
        }
        return false;
    }

    QString m_name;
    bool m_seen = false;
    double m_processMs = 0;
    double m_paintedAt = 0;
};

} // namespace FirstPaintProbe
