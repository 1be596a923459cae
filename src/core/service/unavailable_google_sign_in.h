#pragma once

#include "core/service/google_sign_in_provider.h"

// Stands in while no Google identity service is reachable from this desktop build: every
// sign-in ends as if the user had cancelled.
class UnavailableGoogleSignIn : public GoogleSignInProvider {
public:
    QCoro::Task<std::optional<GoogleAccount>> signIn(QStringList scopes,
                                                     QString serverClientId) override;
};
