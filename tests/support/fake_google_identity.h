#pragma once

#include "test_service.h"

#include <QHash>
#include <QString>
#include <QUrl>
#include <optional>

// A stand-in for Google's sign-in on the test service: an authorization page that answers at
// once with a redirect to the program's loopback address, a token address that checks the
// code, the redirect and the PKCE verifier and gives an identity token signed with HS256, and
// a user-info address. Paths "oauth/authorize", "oauth/token", "oauth/userinfo".
class FakeGoogleIdentity {
public:
    // How the authorization page answers: the code; the user's refusal; a provider error; a
    // redirect whose state is not the one asked with; no redirect at all (the user walked away).
    enum class Answer { grant, refuse, fail, wrongState, none };
    // An empty field is left out of the claims or the user-info answer.
    struct Profile {
        QString sub;
        QString name;
        QString email;
        QString picture;
    };

    explicit FakeGoogleIdentity(TestService &service);

    // "http://127.0.0.1:<port>/", the base of the three paths.
    QString baseUrl() const;
    void setAnswer(Answer answer) { m_answer = answer; }
    void setClaims(Profile claims) { m_claims = std::move(claims); }
    void setUserInfo(Profile info) { m_userInfo = std::move(info); }
    // Seconds from its making to the identity token's "exp" (below 0: made expired); none
    // leaves "exp" out.
    void setExpiresIn(std::optional<qint64> seconds) { m_expiresIn = seconds; }
    // A token this provider signed for the client it was asked for.
    bool verify(const QString &idToken) const;

private:
    struct Grant {
        QString clientId;
        QString redirectUri;
        QString challenge;
    };
    TestService::Reply authorize(const TestService::Request &request);
    TestService::Reply token(const TestService::Request &request);
    TestService::Reply userInfo(const TestService::Request &request) const;
    QString signedToken(const QString &clientId) const;

    TestService &m_service;
    Answer m_answer = Answer::grant;
    Profile m_claims;
    Profile m_userInfo;
    std::optional<qint64> m_expiresIn = 3600;
    QHash<QString, Grant> m_codes;
    QHash<QString, QString> m_accessTokens; // token -> client
    int m_next = 1;
};
