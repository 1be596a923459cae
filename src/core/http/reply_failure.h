#pragma once

#include "core/http/http_failure.h"
#include "core/http/request_timeouts.h"

#include <QNetworkReply>
#include <optional>

// What a finished reply came to, for the clients that talk to the server: nothing for a 2xx
// answer received whole (its body is left to read), else the failure.
namespace ReplyFailure {
inline TransportError::Kind transportKindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return TransportError::Kind::socket;
    case QNetworkReply::SslHandshakeFailedError:
        return TransportError::Kind::tls;
    default:
        return TransportError::Kind::other;
    }
}

// Qt takes a connection closed mid-body for the end of a whole answer when it sees the close
// only after the bytes before it: a body shorter than its stated length was broken off.
inline bool cutShort(const QNetworkReply &reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    // A compressed body's stated length is not that of the bytes Qt hands on.
    if (!length.isValid() || reply.hasRawHeader("Content-Encoding"))
        return false;
    return reply.bytesAvailable() < length.toLongLong();
}

inline std::optional<HttpFailure> of(QNetworkReply &reply, const RequestTimeouts &watch)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply.error();
    HttpFailure failure;
    if (watch.abortReason() && error == QNetworkReply::OperationCanceledError) {
        failure.kind = *watch.abortReason();
    } else if (status >= 200 && status < 300 && error == QNetworkReply::NoError) {
        if (!cutShort(reply))
            return std::nullopt;
        failure.kind = HttpFailure::Kind::other;
        failure.cause = TransportError{transportKindOf(QNetworkReply::RemoteHostClosedError),
                                       QStringLiteral("connection closed before the whole answer"), nullptr};
    } else if (status > 0 && transportKindOf(error) == TransportError::Kind::other) {
        failure.kind = HttpFailure::Kind::badResponse;
        failure.status = status;
        failure.statusText = QString::fromUtf8(
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        failure.body = reply.readAll();
    } else {
        // No reply at all, or one whose connection broke before its body was whole.
        failure.kind = HttpFailure::Kind::other;
        failure.cause = TransportError { transportKindOf(error), reply.errorString(), nullptr };
    }
    return failure;
}
} // namespace ReplyFailure
