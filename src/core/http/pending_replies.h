#pragma once

class QNetworkAccessManager;

// Requests still running when the application quits are ended, not abandoned: their replies
// are aborted, so the coroutines awaiting them resume with a cancellation and finish instead
// of staying suspended for good.
namespace PendingReplies {
// The manager's running replies end when the application quits.
void endWithApplication(QNetworkAccessManager *network);
// Ends the running replies of every such manager now, while the event loop still runs.
void endAll();
// The application's last network step: ends the running replies, then deletes the managers the
// application owns, each stopping its network thread. Their owners hold them by QPointer.
void stopAll();
// Whether a request of such a manager is still waiting for its answer.
bool anyRunning();
} // namespace PendingReplies
