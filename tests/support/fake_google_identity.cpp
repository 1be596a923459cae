/*
 * Plays the provider's side of an authorization-code sign-in with PKCE on a local TestService. The
 * authorize step redirects back with a code or an error, as m_answer says, and keeps each code in
 * m_codes with its client, redirect and challenge. The token step uses that entry up, compares it
 * with the posted form and gives an access token, noted in m_accessTokens, and a signed identity
 * token. The access token opens the user-info path, while verify() signs an identity token's first
 * part again to compare. The steps therefore have to run in that order.
 */
#include "fake_google_identity.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>

namespace {
const QByteArray identitySigningKey = QByteArrayLiteral("kestrova-test-identity-provider");

// URL-safe base64 without padding, the form JWT and PKCE both use: the 32 bytes of a SHA-256 hash
// give 43 characters, with no closing "=".
QByteArray identityBase64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The raw HMAC bytes are encoded, not their hex text. signedToken() and verify() both come here
// with the encoded "header.payload", so a change applies to making and checking alike.
QByteArray identitySignature(const QByteArray &signedPart)
{
    return identityBase64Url(QMessageAuthenticationCode::hash(signedPart, identitySigningKey,
                                                              QCryptographicHash::Sha256));
}

QJsonObject identityProfileJson(const FakeGoogleIdentity::Profile &profile)
{
    QJsonObject json;
    const std::pair<const char *, QString> fields[] = {{"sub", profile.sub},
                                                       {"name", profile.name},
                                                       {"email", profile.email},
                                                       {"picture", profile.picture}};
    for (const auto &[key, value] : fields)
        if (!value.isEmpty())
            json.insert(QLatin1String(key), value);
    return json;
}

QString identityField(const QUrlQuery &query, const QString &key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

TestService::Reply identityError(int status, const char *error)
{
    return TestService::raw(status, QJsonDocument(QJsonObject{{QStringLiteral("error"), QLatin1String(error)}})
                                        .toJson(QJsonDocument::Compact),
                            "application/json");
}
} // namespace

// m_userInfo is copied from m_claims, which works because the class declares m_claims first. The
// handlers capture this, so the object must outlive any request the service passes to them.
FakeGoogleIdentity::FakeGoogleIdentity(TestService &service)
    : m_service(service)
    , m_claims{QStringLiteral("google-uid-1"), QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com"),
               QStringLiteral("https://example.com/ada.png")}
    , m_userInfo(m_claims)
{
    service.on(QStringLiteral("oauth/authorize"), [this](const auto &r) { return authorize(r); }, QStringLiteral("GET"));
    service.on(QStringLiteral("oauth/token"), [this](const auto &r) { return token(r); }, QStringLiteral("POST"));
    service.on(QStringLiteral("oauth/userinfo"), [this](const auto &r) { return userInfo(r); }, QStringLiteral("GET"));
}

QString FakeGoogleIdentity::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_service.port());
}

TestService::Reply FakeGoogleIdentity::authorize(const TestService::Request &request)
{
    const QUrlQuery &query = request.query;
    const QUrl redirect(identityField(query, QStringLiteral("redirect_uri")));
    if (identityField(query, QStringLiteral("response_type")) != QLatin1String("code")
        || identityField(query, QStringLiteral("client_id")).isEmpty() || redirect.host() != QLatin1String("127.0.0.1")
        || identityField(query, QStringLiteral("code_challenge_method")) != QLatin1String("S256"))
        return TestService::raw(400, "invalid_request");
    if (m_answer == Answer::none)
        return TestService::raw(200, "<html><body>Choose an account</body></html>", "text/html; charset=utf-8");

    QUrlQuery back;
    QString state = identityField(query, QStringLiteral("state"));
    switch (m_answer) {
    case Answer::grant:
    case Answer::wrongState: {
        // Codes and access tokens draw on one counter: a first sign-in gets "4/code-1" and then
        // "access-2".
        const QString code = QStringLiteral("4/code-%1").arg(m_next++);
        // token() compares the redirect as text, so the address has to read the same after QUrl
        // has parsed it and written it out.
        m_codes.insert(code, Grant{identityField(query, QStringLiteral("client_id")), redirect.toString(),
                                   identityField(query, QStringLiteral("code_challenge"))});
        back.addQueryItem(QStringLiteral("code"), code);
        // The code stays valid here; only the state differs, "abc" coming back as "forged-abc".
        if (m_answer == Answer::wrongState)
            state = QStringLiteral("forged-") + state;
        break;
    }
    case Answer::refuse:
        back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        break;
    // Answer::none has returned above; its label only keeps the switch complete.
    case Answer::fail:
    case Answer::none:
        back.addQueryItem(QStringLiteral("error"), QStringLiteral("server_error"));
        break;
    }
    back.addQueryItem(QStringLiteral("state"), state);
    QUrl target = redirect;
    // Replaces any query the redirect address already had.
    target.setQuery(back);
    TestService::Reply reply = TestService::raw(302, {});
    reply.location = target.toEncoded();
    return reply;
}

TestService::Reply FakeGoogleIdentity::token(const TestService::Request &request)
{
    const QUrlQuery form(QString::fromUtf8(request.body));
    if (identityField(form, QStringLiteral("grant_type")) != QLatin1String("authorization_code"))
        return identityError(400, "unsupported_grant_type");
    // A code is good for one exchange, by the client and redirect it was given to.
    const QString code = identityField(form, QStringLiteral("code"));
    if (!m_codes.contains(code))
        return identityError(400, "invalid_grant");
    // Taken out before the checks below, so an exchange with the wrong client, redirect or
    // verifier uses the code up too, and a second try finds it unknown.
    const Grant grant = m_codes.take(code);
    if (grant.clientId != identityField(form, QStringLiteral("client_id"))
        || grant.redirectUri != identityField(form, QStringLiteral("redirect_uri")))
        return identityError(400, "invalid_grant");
    const QByteArray verifier = identityField(form, QStringLiteral("code_verifier")).toLatin1();
    // The S256 rule: the verifier's SHA-256 hash, base64url encoded, must equal the challenge sent
    // to authorize().
    if (identityBase64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)) != grant.challenge.toLatin1())
        return identityError(400, "invalid_grant");
    const QString access = QStringLiteral("access-%1").arg(m_next++);
    m_accessTokens.insert(access, grant.clientId);
    const QJsonObject answer{{QStringLiteral("access_token"), access},
                             {QStringLiteral("expires_in"), 3599},
                             {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                             {QStringLiteral("scope"), QStringLiteral("openid email profile")},
                             {QStringLiteral("id_token"), signedToken(grant.clientId)}};
    return TestService::raw(200, QJsonDocument(answer).toJson(QJsonDocument::Compact), "application/json");
}

TestService::Reply FakeGoogleIdentity::userInfo(const TestService::Request &request) const
{
    const QString bearer = request.header(QStringLiteral("authorization"));
    // mid(7) skips the seven characters of "Bearer ", the space included.
    if (!bearer.startsWith(QLatin1String("Bearer ")) || !m_accessTokens.contains(bearer.mid(7)))
        return identityError(401, "invalid_token");
    return TestService::raw(200, QJsonDocument(identityProfileJson(m_userInfo)).toJson(QJsonDocument::Compact),
                            "application/json");
}

QString FakeGoogleIdentity::signedToken(const QString &clientId) const
{
    QJsonObject claims = identityProfileJson(m_claims);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    claims.insert(QStringLiteral("iss"), baseUrl());
    claims.insert(QStringLiteral("aud"), clientId);
    claims.insert(QStringLiteral("iat"), now);
    // With the default 3600, a token made at second 1000 gets "exp" 4600.
    if (m_expiresIn)
        claims.insert(QStringLiteral("exp"), now + *m_expiresIn);
    const QByteArray header = identityBase64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray signedPart = header + '.' + identityBase64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(signedPart + '.' + identitySignature(signedPart));
}

bool FakeGoogleIdentity::verify(const QString &idToken) const
{
    const QByteArray token = idToken.toLatin1();
    const qsizetype lastDot = token.lastIndexOf('.');
    // For "h.p.s" the part signed again is "h.p" and the signature compared is "s". Text without a
    // dot is turned away before it is cut.
    if (lastDot < 0 || identitySignature(token.left(lastDot)) != token.mid(lastDot + 1))
        return false;
    const auto payload = QByteArray::fromBase64Encoding(token.split('.').value(1), QByteArray::Base64UrlEncoding);
    const QJsonObject claims = QJsonDocument::fromJson(*payload).object();
    // The issuer holds the port, so a token signed by an instance on another port fails although
    // the key is the same. A payload that is not JSON gives an empty object and fails here as
    // well.
    return claims.value(u"iss").toString() == baseUrl() && !claims.value(u"aud").toString().isEmpty();
}
