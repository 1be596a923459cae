#pragma once

#include "core/util/async_event.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace WorkerThread {
// A job's thread and the event that tells its awaiter it ended, known while it runs.
void started(QThread *thread, std::shared_ptr<AsyncEvent> finished);
void ended(QThread *thread);
// At the application's end: waits for every job still running and resumes what awaited it, and
// the jobs those start in turn; whether any ran. A job's thread never outlives the application
// its end is posted to, and nothing that awaited a job stays suspended.
bool finishRunning();

// A long reply read into records off the window's thread says so as it is read; a test that
// listens hears each such read and whether it ran on the application's own thread. The
// listener is called on the reading thread, one call at a time.
void noteRead(const char *what);
void setReadListenerForTesting(std::function<void(const QString &what, bool onWindowThread)> listener);
// The jobs started so far: whether a call handed its work to a thread of its own.
int startedCountForTesting();

// Runs the work on a thread of its own and completes on the caller's thread with its value, or
// rethrows what it threw. For slow work (a flushed write, a picture decoded) that must not hold
// up the window; the work gets copies of its inputs and touches no QObject of the caller's thread.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> run(Work work)
{
    using Result = std::invoke_result_t<Work>;
    auto result = std::make_shared<std::optional<Result>>();
    auto error = std::make_shared<std::exception_ptr>();
    std::unique_ptr<QThread> thread(QThread::create([work = std::move(work), result, error]() mutable {
        try {
            result->emplace(work());
        } catch (...) {
            *error = std::current_exception();
        }
    }));
    auto finished = std::make_shared<AsyncEvent>();
    QObject::connect(thread.get(), &QThread::finished, QCoreApplication::instance(),
        [finished] { finished->set(); }, Qt::QueuedConnection);
    thread->start();
    started(thread.get(), finished);
    co_await finished->wait();
    thread->wait();
    ended(thread.get());
    if (*error)
        std::rethrow_exception(*error);
    co_return std::move(**result);
}
} // namespace WorkerThread
