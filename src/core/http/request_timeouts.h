#pragma once

#include "core/http/http_failure.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

class CancelToken;
class QNetworkReply;

// Qt reports its own time-out and a cancel alike, as OperationCanceledError. This watch
// aborts a reply itself and remembers why: no sign of a connection within the connect
// limit, the body stalling for the send limit, or the answer stalling for the receive limit.
// Besides, a call may last no longer than the three limits together (wholeCallLimit): an
// answer that trickles in a byte at a time ends there, as a receive time-out.
class RequestTimeouts : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int connectMs = 15000;
        int sendMs = 15000;
        int receiveMs = 15000;
        // A media upload may go on for as long as its bytes keep moving.
        bool wholeCallLimit = true;
    };

    // Lives as long as the reply (it is the reply's child). A request with a body is
    // sending until the last byte has left.
    static RequestTimeouts *watch(QNetworkReply *reply, Limits limits, bool hasBody,
                                  CancelToken *cancel);

    // The reason this watch aborted the reply, if it did.
    std::optional<HttpFailure::Kind> abortReason() const { return m_reason; }
    // The whole request, body included, had left when the reply ended.
    bool requestSentWhole() const { return m_phase == Phase::receive; }

private:
    enum class Phase { connect, send, receive };

    RequestTimeouts(QNetworkReply *reply, Limits limits, bool hasBody);
    void advance(Phase phase);
    void enter(Phase phase);
    void stop(HttpFailure::Kind reason);

    QPointer<QNetworkReply> m_reply;
    Limits m_limits;
    Phase m_phase = Phase::connect;
    QTimer m_timer;
    QTimer m_deadline;
    std::optional<HttpFailure::Kind> m_reason;
};
