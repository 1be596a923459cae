#pragma once

#include "core/eventbus/event_bus.h"

#include <QList>
#include <QPair>

// The listeners one owner added; they are removed, and only they, when it closes.
class EventSubscriptions {
public:
    EventSubscriptions() = default;
    EventSubscriptions(const EventSubscriptions &) = delete;
    EventSubscriptions &operator=(const EventSubscriptions &) = delete;
    ~EventSubscriptions();

    void on(const QString &name, EventBus::Callback callback);
    void clear();

private:
    QList<QPair<QString, EventBus::ListenerId>> m_handles;
};
