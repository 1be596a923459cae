/*
 * Gathers bursts of bus events into one re-read: every event restarts a single-shot timer, and
 * only its timeout emits rereadRequested. Events at 0, 200 and 400 ms give one request at about
 * 700 ms.
 */
#include "core/eventbus/figure_events.h"

#include "core/eventbus/event_names.h"

const QStringList &FigureEvents::names()
{
    static const QStringList all{Events::addStudent,
                                 Events::deleteStudent,
                                 Events::refreshMember,
                                 Events::lessonMemberHoursUpdated,
                                 Events::refreshStatistics,
                                 Events::refreshHome};
    return all;
}

FigureEvents::FigureEvents(QObject *parent)
    : QObject(parent)
{
    m_due.setSingleShot(true);
    m_due.setInterval(quietMs);
    connect(&m_due, &QTimer::timeout, this, &FigureEvents::rereadRequested);
}

void FigureEvents::start()
{
    // Without this, a second start would register every listener twice.
    m_events.clear();
    for (const QString &name : names())
        m_events.on(name, [this](const QVariant &) {
            // Each event starts the quiet time again.
            m_due.start();
            Q_EMIT told();
        });
}

void FigureEvents::stop()
{
    m_events.clear();
    m_due.stop();
}
#include "moc_figure_events.cpp"
