#pragma once

#include "core/http/api_exception.h"

// The server rejected the session of a request that carried a token.
class RequestAuthenticationException : public ApiException {
public:
    RequestAuthenticationException(const ApiException &rejected, QString failedToken);

    QString failedToken() const { return m_failedToken; }

    std::shared_ptr<ApiException> clone() const override;
    [[noreturn]] void raise() const override;

private:
    QString m_failedToken;
};
