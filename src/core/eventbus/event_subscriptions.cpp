/*
 * Stores each name with the id the bus returned, so clear, which the destructor also calls,
 * removes exactly those registrations.
 */
#include "core/eventbus/event_subscriptions.h"

EventSubscriptions::~EventSubscriptions()
{
    clear();
}

void EventSubscriptions::on(const QString &name, EventBus::Callback callback)
{
    m_handles.append({name, EventBus::bus().on(name, std::move(callback))});
}

void EventSubscriptions::clear()
{
    for (const auto &[name, id] : std::as_const(m_handles))
        EventBus::bus().off(name, id);
    m_handles.clear();
}
