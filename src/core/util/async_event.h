#pragma once

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

// A one-shot event coroutines can await; set() wakes every waiter on the next event-loop turn,
// so a long chain of waiters never grows the stack.
class AsyncEvent {
public:
    AsyncEvent() = default;
    AsyncEvent(const AsyncEvent &) = delete;
    AsyncEvent &operator=(const AsyncEvent &) = delete;

    bool isSet() const { return m_set; }
    void set();

    struct Awaiter {
        AsyncEvent &event;
        bool await_ready() const noexcept { return event.m_set; }
        void await_suspend(std::coroutine_handle<> handle) { event.m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{*this}; }

    // Resumes at once every waiter woken but not resumed yet, and those they wake in turn: the
    // application's quit runs it, when no event-loop turn may come to resume them. Never during
    // the application object's destruction: a resumed step may start a request, whose network
    // thread then outlives the application.
    static void resumeScheduledWaiters();

private:
    bool m_set = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// Awaited, resumes on the next turn of the event loop, so that what else is asked in this turn
// goes along (a write of what was set); the application's quit resumes it as well
// (resumeScheduledWaiters), and without an application it does not wait.
struct NextTurn {
    std::shared_ptr<AsyncEvent> event = std::make_shared<AsyncEvent>();
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> handle)
    {
        event->wait().await_suspend(handle);
        event->set();
    }
    void await_resume() const noexcept {}
};

// A value delivered once, awaited by coroutines. Safer than awaiting a signal of an object
// that deletes itself right after emitting it.
template <class T>
class AsyncResult {
public:
    void set(T value)
    {
        if (m_event.isSet())
            return;
        m_value = std::move(value);
        m_event.set();
    }
    bool isSet() const { return m_event.isSet(); }

    struct Awaiter {
        AsyncResult &result;
        bool await_ready() const noexcept { return result.m_event.isSet(); }
        void await_suspend(std::coroutine_handle<> handle) { result.m_event.wait().await_suspend(handle); }
        T await_resume() const { return result.m_value; }
    };
    Awaiter wait() { return Awaiter{*this}; }

private:
    AsyncEvent m_event;
    T m_value{};
};

// Runs token-style changes one after another: each entrant waits for the one before it.
class SerialQueue {
public:
    class Turn {
    public:
        explicit Turn(std::shared_ptr<AsyncEvent> done) : m_done(std::move(done)) {}
        Turn(Turn &&) = default;
        Turn &operator=(Turn &&) = default;
        ~Turn()
        {
            if (m_done)
                m_done->set();
        }

    private:
        std::shared_ptr<AsyncEvent> m_done;
    };

    // Await the previous turn; the returned Turn ends when it is destroyed, failures included.
    struct EnterAwaiter;
    EnterAwaiter enter();

private:
    std::shared_ptr<AsyncEvent> m_tail;
};

struct SerialQueue::EnterAwaiter {
    std::shared_ptr<AsyncEvent> previous;
    std::shared_ptr<AsyncEvent> mine;
    bool await_ready() const noexcept { return !previous || previous->isSet(); }
    void await_suspend(std::coroutine_handle<> handle) { previous->wait().await_suspend(handle); }
    Turn await_resume() { return Turn(std::move(mine)); }
};

inline SerialQueue::EnterAwaiter SerialQueue::enter()
{
    auto mine = std::make_shared<AsyncEvent>();
    auto previous = std::exchange(m_tail, mine);
    return EnterAwaiter{std::move(previous), std::move(mine)};
}
