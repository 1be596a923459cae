#pragma once

#include "core/http/api_exception.h"

// The server rejected the stored token while it was being moved to a device session.
class LegacyMigrationAuthenticationException : public ApiException {
public:
    LegacyMigrationAuthenticationException(const ApiException &rejected, QString failedToken);

    QString failedToken() const { return m_failedToken; }

    std::shared_ptr<ApiException> clone() const override;
    [[noreturn]] void raise() const override;

private:
    QString m_failedToken;
};
