#include "core/util/worker_thread.h"

#include <QList>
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
} // namespace

void WorkerThread::started(QThread *thread, std::shared_ptr<AsyncEvent> finished)
{
    workerThreadJobs().append({thread, std::move(finished)});
}

void WorkerThread::ended(QThread *thread)
{
    workerThreadJobs().removeIf([thread](const WorkerThreadJob &job) { return job.thread == thread; });
}

bool WorkerThread::finishRunning()
{
    bool ran = false;
    while (!workerThreadJobs().isEmpty()) {
        ran = true;
        // Not through the posted end, which no event-loop turn may come to deliver.
        const QList<WorkerThreadJob> running = workerThreadJobs();
        for (const WorkerThreadJob &job : running) {
            job.thread->wait();
            job.finished->set();
        }
        // Each awaiter takes its job off the list; it may start another.
        AsyncEvent::resumeScheduledWaiters();
    }
    return ran;
}
