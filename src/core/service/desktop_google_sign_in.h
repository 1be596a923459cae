#pragma once

#include "core/service/google_sign_in_provider.h"

#include <QUrl>
#include <functional>

class Clock;
#include <memory>

// Google sign-in for an installed program: the system browser shows the provider's page,
// which sends the browser back to a listener on 127.0.0.1 (a free port) with a one-time code.
// `state` ties that answer to this sign-in and PKCE the code to this program; the code is
// exchanged for the identity token, whose claims name the account. A refusal, the time limit
// or a newer sign-in is a cancellation. An identity token past its expiry (beyond a few minutes
// of clock skew) fails the sign-in; a photo address other than http(s) is not kept. The
// identity token is never logged.
class DesktopGoogleSignIn : public GoogleSignInProvider {
public:
    struct Settings {
        QUrl authorizationUrl;
        QUrl tokenUrl;
        // Asked only when the token's claims lack the name or the photo; may be empty.
        QUrl userInfoUrl;
        // Sent to the token address only when set (the provider's installed-app clients have
        // one that is no secret).
        QString clientSecret;
        int timeLimitMs = 300000;
        quint16 loopbackPort = 0; // 0: any free port
        std::function<bool(const QUrl &)> openBrowser;
        // Judges the identity token's expiry; the system clock when none.
        const Clock *clock = nullptr;

        // The build's settings, opening the system browser. KESTROVA_IDENTITY_BASE, as
        // "http://127.0.0.1:8765/", replaces the three addresses with its "oauth/authorize",
        // "oauth/token" and "oauth/userinfo" (the local service's stand-in provider).
        static Settings fromDeployment();
    };

    explicit DesktopGoogleSignIn(Settings settings);
    ~DesktopGoogleSignIn() override;

    QCoro::Task<std::optional<GoogleAccount>> signIn(QStringList scopes,
                                                     QString serverClientId) override;
    void cancel() override;

private:
    struct Attempt;
    static QCoro::Task<GoogleAccount> redeem(Settings settings, QString code, QString verifier,
                                             QString redirectUri, QString clientId);

    Settings m_settings;
    std::shared_ptr<Attempt> m_waiting;
};
