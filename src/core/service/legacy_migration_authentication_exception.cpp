/*
 * Carries the server's rejection, with its code, message and data, together with the token that
 * failed; clone and raise copy the whole derived object, so its type and token survive.
 */
#include "core/service/legacy_migration_authentication_exception.h"

LegacyMigrationAuthenticationException::LegacyMigrationAuthenticationException(
    const ApiException &rejected, QString failedToken)
    : ApiException(rejected.code(), rejected.msg(), rejected.data())
    , m_failedToken(std::move(failedToken))
{
}

std::shared_ptr<ApiException> LegacyMigrationAuthenticationException::clone() const
{
    return std::make_shared<LegacyMigrationAuthenticationException>(*this);
}

void LegacyMigrationAuthenticationException::raise() const
{
    throw *this;
}
