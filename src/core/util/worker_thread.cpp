/*
 * Keeps the list of running jobs and the hook that reports long reads. A job enters the list
 * through started() and leaves through ended(), both called by run() on its caller's side, and
 * finishRunning() drains what is left. The list has no lock, so these three belong on one thread;
 * noteRead() may come from any thread and is guarded by a mutex.
 */
#include "core/util/worker_thread.h"

#include <QList>
#include <QMutex>
#include <atomic>
#include <utility>

namespace {
struct WorkerThreadJob {
    QThread *thread;
    std::shared_ptr<AsyncEvent> finished;
};

QList<WorkerThreadJob> &workerThreadJobs()
{
    static QList<WorkerThreadJob> jobs;
    return jobs;
}

std::atomic<int> workerThreadStarted{0};

struct WorkerThreadReadListener {
    QMutex mutex;
    std::function<void(const QString &, bool)> listener;
    // Lets noteRead() return without touching the mutex while nobody listens.
    std::atomic<bool> set{false};
};

WorkerThreadReadListener &workerThreadReadListener()
{
    static WorkerThreadReadListener listener;
    return listener;
}
} // namespace

void WorkerThread::noteRead(const char *what)
{
    WorkerThreadReadListener &read = workerThreadReadListener();
    if (!read.set.load(std::memory_order_acquire))
        return;
    const QMutexLocker lock(&read.mutex);
    // Checked again under the lock, since the listener may have been cleared after the flag was
    // read. It is then called with the mutex held, so it must not call setReadListenerForTesting()
    // itself, which would deadlock.
    if (!read.listener)
        return;
    const QCoreApplication *application = QCoreApplication::instance();
    read.listener(QString::fromLatin1(what), application && QThread::currentThread() == application->thread());
}

void WorkerThread::setReadListenerForTesting(std::function<void(const QString &, bool)> listener)
{
    WorkerThreadReadListener &read = workerThreadReadListener();
    const QMutexLocker lock(&read.mutex);
    // The flag is taken before the move below, which may leave listener empty.
    read.set.store(bool(listener), std::memory_order_release);
    read.listener = std::move(listener);
}

int WorkerThread::startedCountForTesting()
{
    return workerThreadStarted.load();
}

void WorkerThread::started(QThread *thread, std::shared_ptr<AsyncEvent> finished)
{
    ++workerThreadStarted;
    workerThreadJobs().append({thread, std::move(finished)});
}

void WorkerThread::ended(QThread *thread)
{
    workerThreadJobs().removeIf([thread](const WorkerThreadJob &job) { return job.thread == thread; });
}

bool WorkerThread::finishRunning()
{
    bool ran = false;
    // Repeats until the list stays empty: if the awaiter of job A starts job B, the second pass
    // waits for B.
    while (!workerThreadJobs().isEmpty()) {
        ran = true;
        // Not through the posted end, which no event-loop turn may come to deliver.
        const QList<WorkerThreadJob> running = workerThreadJobs();
        for (const WorkerThreadJob &job : running) {
            // The pointer is still valid because run() owns the QThread until its awaiter has
            // resumed and called ended().
            job.thread->wait();
            job.finished->set();
        }
        // Each awaiter takes its job off the list; it may start another.
        AsyncEvent::resumeScheduledWaiters();
    }
    return ran;
}
