/*
 * Finishes without suspending and yields nullopt whatever scopes or client id it is given.
 */
#include "core/service/unavailable_google_sign_in.h"

QCoro::Task<std::optional<GoogleAccount>> UnavailableGoogleSignIn::signIn(QStringList scopes,
                                                                          QString serverClientId)
{
    Q_UNUSED(scopes);
    Q_UNUSED(serverClientId);
    co_return std::nullopt;
}
