/*
 * Keeps one event for the whole process behind static calls: marking sets it, and waiting awaits
 * it.
 */
#include "core/service/session_ready_gate.h"

#include "core/util/async_event.h"

#include <memory>

namespace {
std::shared_ptr<AsyncEvent> &gate()
{
    static auto ready = std::make_shared<AsyncEvent>();
    return ready;
}
} // namespace

void SessionReadyGate::markReady()
{
    gate()->set();
}

bool SessionReadyGate::isReady()
{
    return gate()->isSet();
}

QCoro::Task<void> SessionReadyGate::waitUntilReady()
{
    // This copy keeps the awaited event alive if resetForTesting() replaces the shared one
    // meanwhile.
    const std::shared_ptr<AsyncEvent> ready = gate();
    co_await ready->wait();
}

void SessionReadyGate::resetForTesting()
{
    gate() = std::make_shared<AsyncEvent>();
}
