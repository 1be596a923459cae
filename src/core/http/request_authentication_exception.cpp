/*
 * Extends a rejected session's exception with the token that was sent, copying its code, message
 * and data.
 */
#include "core/http/request_authentication_exception.h"

RequestAuthenticationException::RequestAuthenticationException(const ApiException &rejected,
                                                               QString failedToken)
    : ApiException(rejected.code(), rejected.msg(), rejected.data())
    , m_failedToken(std::move(failedToken))
{
}

std::shared_ptr<ApiException> RequestAuthenticationException::clone() const
{
    return std::make_shared<RequestAuthenticationException>(*this);
}

// Throws the full derived type, so a handler can still reach the failed token.
void RequestAuthenticationException::raise() const
{
    throw *this;
}
