#pragma once

#include "core/eventbus/event_subscriptions.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

// Follows the bus events after which the practice's figures (students, hours consumed,
// income) may have moved, the ones the statistics tab follows, and asks its owner to read
// them again once the changes have gone quiet for a short while: a change told as several
// events over several turns (a finish), or many changes in a row, is one re-read.
class FigureEvents : public QObject {
    Q_OBJECT
public:
    // Every change that moves a figure is told through one of these.
    static const QStringList &names();
    // Long enough for a finish's events, which come as its page closes; short enough not to
    // keep the tutor waiting for a figure.
    static constexpr int quietMs = 300;

    explicit FigureEvents(QObject *parent = nullptr);

    void start();
    // Removes exactly the listeners start added; a re-read asked for and not yet due is dropped.
    void stop();
    // A change was told and its re-read is not due yet.
    bool pending() const { return m_due.isActive(); }

Q_SIGNALS:
    // At each event, before its re-read is due.
    void told();
    void rereadRequested();

private:
    EventSubscriptions m_events;
    QTimer m_due;
};
