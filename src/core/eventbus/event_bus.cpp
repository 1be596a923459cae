/*
 * Keeps the listeners of each name in order of registration and calls them synchronously from
 * emit, all through one shared instance.
 */
#include "core/eventbus/event_bus.h"

EventBus &EventBus::bus()
{
    static EventBus instance;
    return instance;
}

EventBus::ListenerId EventBus::on(const QString &name, Callback callback)
{
    // Ids count up across all names, so an id from an earlier registration does not match a later
    // one.
    const ListenerId id = m_nextId++;
    m_listeners[name].append(Listener{id, std::move(callback)});
    return id;
}

void EventBus::off(const QString &name, ListenerId id)
{
    auto it = m_listeners.find(name);
    if (it == m_listeners.end())
        return;
    for (qsizetype i = 0; i < it->size(); ++i) {
        if (it->at(i).id == id) {
            it->removeAt(i);
            return;
        }
    }
}

void EventBus::off(const QString &name)
{
    m_listeners.remove(name);
}

void EventBus::emit(const QString &name, const QVariant &payload)
{
    // A snapshot: listeners added or removed by a listener do not disturb this emit.
    const QList<Listener> listeners = m_listeners.value(name);
    // A listener removed during this emit still runs, because the copy holds it.
    for (qsizetype i = listeners.size() - 1; i >= 0; --i)
        listeners.at(i).callback(payload);
}

int EventBus::listenerCount(const QString &name) const
{
    return int(m_listeners.value(name).size());
}
