#include "core/http/pending_replies.h"

#include "core/util/async_event.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <utility>

namespace {
QList<QPointer<QNetworkAccessManager>> &pendingRepliesManagers()
{
    static QList<QPointer<QNetworkAccessManager>> managers;
    return managers;
}

// Aborts the running replies; whether any ran.
bool pendingRepliesAbort()
{
    bool aborted = false;
    const QList<QPointer<QNetworkAccessManager>> managers = pendingRepliesManagers();
    for (const QPointer<QNetworkAccessManager> &network : managers) {
        if (!network)
            continue;
        const auto replies = network->findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : replies) {
            if (reply->isRunning()) {
                reply->abort();
                aborted = true;
            }
        }
    }
    return aborted;
}
} // namespace

namespace PendingReplies {

void endWithApplication(QNetworkAccessManager *network)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!network || !app)
        return;
    QList<QPointer<QNetworkAccessManager>> &managers = pendingRepliesManagers();
    // Not at the application object's destruction: an abort then wakes the network thread
    // after the application is gone, so a reply still on the wire then stays open.
    static QPointer<QCoreApplication> hookedTo;
    if (hookedTo != app) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &PendingReplies::endAll);
        hookedTo = app;
    }
    // Managers made for one call come and go: the list keeps only those alive.
    managers.removeIf([](const QPointer<QNetworkAccessManager> &kept) { return kept.isNull(); });
    managers.append(network);
}

bool anyRunning()
{
    for (const QPointer<QNetworkAccessManager> &network : std::as_const(pendingRepliesManagers())) {
        if (!network)
            continue;
        const auto replies = network->findChildren<QNetworkReply *>();
        for (const QNetworkReply *reply : replies)
            if (reply->isRunning())
                return true;
    }
    return false;
}

void endAll()
{
    // An aborted reply ends at once; what it resumes may start another request or wake a
    // waiter: end those too, until nothing runs. Posted calls are not delivered here: the
    // network thread's late calls for an aborted reply then reach a reply that is done.
    bool abortedAny = false;
    for (bool aborted = true; aborted;) {
        aborted = pendingRepliesAbort();
        abortedAny = abortedAny || aborted;
        AsyncEvent::resumeScheduledWaiters();
    }
    // The aborted replies, and the managers made for their one call, go now (only the deferred
    // deletes run).
    if (abortedAny)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void stopAll()
{
    endAll();
    // A manager made for one call goes on the turn after its coroutine ended: that turn is now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // What is left are the managers the application owns. Each stops and joins its network
    // thread as it goes: that thread's last events (the deletion of each request's state) are
    // then delivered while the application still is, never while its object is being destroyed.
    QCoreApplication *app = QCoreApplication::instance();
    const QList<QPointer<QNetworkAccessManager>> managers = std::exchange(pendingRepliesManagers(), {});
    for (const QPointer<QNetworkAccessManager> &network : managers) {
        if (network && network->parent() == app)
            delete network.data();
    }
}

} // namespace PendingReplies
