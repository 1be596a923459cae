#pragma once

#include "core/http/http_failure.h"

#include <QJsonValue>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

// A failed server call: a code (-1 for failures found on this machine, the HTTP status, or
// the server's code), a text the user may be shown unchanged, and the server's data.
class ApiException : public std::exception {
public:
    ApiException(std::optional<qint64> code, std::optional<QString> msg,
                 std::optional<QJsonValue> data = std::nullopt);

    std::optional<qint64> code() const { return m_code; }
    std::optional<QString> msg() const { return m_msg; }
    std::optional<QJsonValue> data() const { return m_data; }

    // The session is no longer valid: 10020, 10021 or 401.
    bool isAuthenticationFailure() const;

    // The request reached the service whole and its answer was lost (a time-out or a broken
    // connection): a write may have been applied. Reload what it touches before another try.
    bool isOutcomeUnknown() const { return m_outcomeUnknown; }
    void setOutcomeUnknown(bool unknown) { m_outcomeUnknown = unknown; }

    // A session failure of a request sent with no token: it says nothing of a session stored
    // since it left.
    bool isSentWithoutToken() const { return m_sentWithoutToken; }
    void setSentWithoutToken(bool without) { m_sentWithoutToken = without; }

    const char *what() const noexcept override { return m_what.constData(); }

    // Copies and throws keep the exception's own class.
    virtual std::shared_ptr<ApiException> clone() const;
    [[noreturn]] virtual void raise() const;

    // Whatever was thrown, as an ApiException; never fails.
    static std::shared_ptr<ApiException> from(std::exception_ptr error);
    static std::shared_ptr<ApiException> fromHttpFailure(const HttpFailure &failure);
    static std::shared_ptr<ApiException> fromTransportFailure(const TransportError *cause);
    // The socket or TLS error inside up to three wrapping errors; else the error itself.
    static const TransportError *unwrapTransportError(const TransportError *error);
    static QString unknownException();

private:
    std::optional<qint64> m_code;
    std::optional<QString> m_msg;
    std::optional<QJsonValue> m_data;
    QByteArray m_what;
    bool m_outcomeUnknown = false;
    bool m_sentWithoutToken = false;
};

// Time-outs, cancellation, an unreachable server, redirects, HTTP 400 and 413.
class BadRequestException : public ApiException {
public:
    using ApiException::ApiException;
    std::shared_ptr<ApiException> clone() const override;
    [[noreturn]] void raise() const override;
};

// HTTP error statuses whose body carries no code.
class UnauthorisedException : public ApiException {
public:
    using ApiException::ApiException;
    std::shared_ptr<ApiException> clone() const override;
    [[noreturn]] void raise() const override;
};
