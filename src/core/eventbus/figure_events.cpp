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
    // A change often comes as several events (a finish tells the hours and the statistics):
    // they are read once, after the turn that told them.
    m_due.setSingleShot(true);
    m_due.setInterval(0);
    connect(&m_due, &QTimer::timeout, this, &FigureEvents::rereadRequested);
}

void FigureEvents::start()
{
    m_events.clear();
    for (const QString &name : names())
        m_events.on(name, [this](const QVariant &) {
            if (!m_due.isActive())
                m_due.start();
        });
}

void FigureEvents::stop()
{
    m_events.clear();
    m_due.stop();
}
#include "moc_figure_events.cpp"
