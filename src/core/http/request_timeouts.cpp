#include "core/http/request_timeouts.h"

#include "core/http/cancel_token.h"

#include <QNetworkReply>

RequestTimeouts *RequestTimeouts::watch(QNetworkReply *reply, Limits limits, bool hasBody,
                                        CancelToken *cancel)
{
    auto *watch = new RequestTimeouts(reply, limits, hasBody);
    if (cancel)
        connect(cancel, &CancelToken::cancelled, watch,
                [watch] { watch->stop(HttpFailure::Kind::cancelled); });
    return watch;
}

RequestTimeouts::RequestTimeouts(QNetworkReply *reply, Limits limits, bool hasBody)
    : QObject(reply), m_reply(reply), m_limits(limits)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        switch (m_phase) {
        case Phase::connect: stop(HttpFailure::Kind::connectTimeout); break;
        case Phase::send: stop(HttpFailure::Kind::sendTimeout); break;
        case Phase::receive: stop(HttpFailure::Kind::receiveTimeout); break;
        }
    });
    // Qt reports the request sent once its head has left; a body may still be on its way.
    connect(reply, &QNetworkReply::requestSent, this,
            [this, hasBody] { advance(hasBody ? Phase::send : Phase::receive); });
    connect(reply, &QNetworkReply::encrypted, this, [this] { advance(Phase::send); });
    // Each chunk of the body restarts the send limit; the last one starts the wait for the answer.
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (sent > 0 && sent == total)
            advance(Phase::receive);
        else if (sent > 0 && m_phase != Phase::receive)
            enter(Phase::send);
    });
    // Each sign of the answer restarts the receive limit.
    const auto answering = [this] {
        if (m_phase == Phase::receive)
            enter(Phase::receive);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, answering);
    connect(reply, &QNetworkReply::downloadProgress, this, answering);
    connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { stop(HttpFailure::Kind::receiveTimeout); });
    connect(reply, &QNetworkReply::finished, &m_deadline, &QTimer::stop);
    if (limits.wholeCallLimit)
        m_deadline.start(
            std::chrono::milliseconds(qint64(limits.connectMs) + limits.sendMs + limits.receiveMs));
    enter(Phase::connect);
}

void RequestTimeouts::advance(Phase phase)
{
    if (phase > m_phase)
        enter(phase);
}

void RequestTimeouts::enter(Phase phase)
{
    m_phase = phase;
    if (m_reason)
        return;
    m_timer.start(phase == Phase::connect ? m_limits.connectMs
                  : phase == Phase::send  ? m_limits.sendMs
                                          : m_limits.receiveMs);
}

void RequestTimeouts::stop(HttpFailure::Kind reason)
{
    if (m_reason || !m_reply || m_reply->isFinished())
        return;
    m_reason = reason;
    m_timer.stop();
    m_deadline.stop();
    // Aborting finishes the reply, which resumes its awaiting coroutine; do it on a fresh
    // turn so that coroutine never runs inside this object's own slot.
    QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}
#include "moc_request_timeouts.cpp"
