/*
 * Hands woken coroutines to the Qt event loop through one map shared by all events. set files each
 * handle under a rising id and queues a call that resumes it; resumeScheduledWaiters empties the
 * same map directly. The map has no lock, so these calls belong on one thread.
 */
#include "core/util/async_event.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <map>

namespace {
// Waiters woken and waiting for their event-loop turn, in the order they were woken.
std::map<quint64, std::coroutine_handle<>> &asyncEventScheduled()
{
    static std::map<quint64, std::coroutine_handle<>> scheduled;
    return scheduled;
}

void asyncEventResume(quint64 id)
{
    auto &scheduled = asyncEventScheduled();
    const auto found = scheduled.find(id);
    if (found == scheduled.end())
        return;
    const std::coroutine_handle<> handle = found->second;
    // Erased before resuming, so the queued call and the quit drain cannot both resume one handle.
    scheduled.erase(found);
    handle.resume();
}
} // namespace

void AsyncEvent::set()
{
    if (m_set)
        return;
    m_set = true;
    // Taken into a local because a waiter resumed inside the loop may destroy this event.
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    static quint64 nextId = 0;
    for (auto handle : waiters) {
        auto *app = QCoreApplication::instance();
        if (!app) {
            handle.resume();
            continue;
        }
        const quint64 id = nextId++;
        asyncEventScheduled().emplace(id, handle);
        QMetaObject::invokeMethod(app, [id] { asyncEventResume(id); }, Qt::QueuedConnection);
    }
}

void AsyncEvent::resumeScheduledWaiters()
{
    auto &scheduled = asyncEventScheduled();
    while (!scheduled.empty())
        asyncEventResume(scheduled.begin()->first);
}

bool NextTurn::await_ready() const noexcept
{
    return !QCoreApplication::instance();
}
