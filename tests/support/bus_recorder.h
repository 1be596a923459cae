#pragma once

#include "core/eventbus/event_bus.h"

#include <QList>
#include <QString>
#include <QVariant>

// Appends the payload of each emission of one bus event to a list, from its making to its end.
template <class T>
class BusRecorder {
public:
    BusRecorder(const QString &event, QList<T> &into)
        : m_event(event)
        , m_id(EventBus::bus().on(event, [&into](const QVariant &payload) { into.append(payload.value<T>()); }))
    {
    }
    ~BusRecorder() { EventBus::bus().off(m_event, m_id); }
    BusRecorder(const BusRecorder &) = delete;
    BusRecorder &operator=(const BusRecorder &) = delete;

private:
    QString m_event;
    EventBus::ListenerId m_id;
};
