#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

class ApiException;

// Why a request got no reply, as the network layer reported it. An error may wrap the one
// that caused it (its message), as layered network code does.
struct TransportError {
    enum class Kind { socket, tls, other };
    Kind kind = Kind::other;
    QString text;
    std::shared_ptr<const TransportError> message;
};

// A failed exchange with the server, before any reply envelope was read.
class HttpFailure : public std::exception {
public:
    enum class Kind { connectTimeout, sendTimeout, receiveTimeout, cancelled, badResponse, other };

    Kind kind = Kind::other;
    // A reply with a status outside 200..299.
    int status = 0;
    QString statusText;
    QByteArray body;
    // Set when our own code refused the request with an exception of its own.
    std::shared_ptr<const ApiException> carried;
    // Set for failures without a reply.
    std::optional<TransportError> cause;

    const char *what() const noexcept override { return "HTTP request failed"; }
};
