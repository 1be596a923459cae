/*
 * Ends replies and worker jobs in turn until finishRunning returns false.
 */
#include "core/app/app_shutdown.h"

#include "core/http/pending_replies.h"
#include "core/util/worker_thread.h"

void AppShutdown::finish()
{
    do
        PendingReplies::endAll();
    while (WorkerThread::finishRunning());
    PendingReplies::stopAll();
}
