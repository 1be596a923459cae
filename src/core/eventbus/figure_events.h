#pragma once

#include "core/eventbus/event_subscriptions.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

// Follows the bus events after which the practice's figures (students, hours consumed,
// income) may have moved, the ones the statistics tab follows, and asks its owner to read
// them again: once for all such events of one event-loop turn.
class FigureEvents : public QObject {
    Q_OBJECT
public:
    // Every change that moves a figure is told through one of these.
    static const QStringList &names();

    explicit FigureEvents(QObject *parent = nullptr);

    void start();
    // Removes exactly the listeners start added; a re-read asked for and not yet due is dropped.
    void stop();

Q_SIGNALS:
    void rereadRequested();

private:
    EventSubscriptions m_events;
    QTimer m_due;
};
