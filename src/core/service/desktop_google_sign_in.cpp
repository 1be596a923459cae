/*
 * Signs a user in with Google through the browser, using the authorization code flow with PKCE.
 * signIn starts a loopback listener, opens the authorization address and suspends on the result of
 * an Attempt, which is set by the browser's answer, the time limit or cancel. With a code in hand,
 * redeem trades it for tokens, checks the claims of the identity token and may ask the user-info
 * address for missing details. m_waiting lets cancel reach the current Attempt, while the
 * suspended signIn holds its own share of it.
 */
#include "core/service/desktop_google_sign_in.h"

#include "core/app/clock.h"
#include "core/app/deployment_settings.h"
#include "core/app/link_opener.h"
#include "core/http/api_address.h"
#include "core/http/later_deleter.h"
#include "core/http/pending_replies.h"
#include "core/service/loopback_redirect_listener.h"
#include "core/util/async_event.h"

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcGoogleSignIn, "kestrova.signin")

namespace {
constexpr int identityCallTimeoutMs = 15000;
// How far this machine's clock may be behind the provider's.
constexpr qint64 identityClockSkewMs = 5 * 60 * 1000;

// Random bytes as unpadded Base64url: `state` and the PKCE verifier (43 to 128 characters).
QString identityRandomText(int bytes)
{
    // Three bytes become four characters: the 48 bytes of the verifier give 64 characters and the
    // 24 bytes of the state give 32.
    QByteArray raw(bytes, Qt::Uninitialized);
    // The system generator draws from the operating system's random source, which matters because
    // neither value may be predictable.
    for (char &byte : raw)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The S256 form of PKCE. The browser's address carries only this hash, 43 characters for the
// 32-byte digest; the verifier itself is sent later with the code and proves that both requests
// come from the same client.
QString identityChallenge(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

[[noreturn]] void identityFail(const QString &why)
{
    // toStdString gives UTF-8, which redeem turns back with fromUtf8 when it logs a failure.
    throw std::runtime_error(why.toStdString());
}

// Codes and tokens go to the provider over https only, or to a stand-in on this machine.
void identityRequireSafe(const QUrl &url, const char *what)
{
    const ApiAddress::Base checked = ApiAddress::check(url.toString());
    if (checked.address.isEmpty())
        identityFail(QString::fromLatin1(what) + QStringLiteral(": ") + checked.error);
}

// The provider's JSON answer; a failure names the status and the provider's "error" only.
QCoro::Task<QJsonObject> identityFetchJson(QNetworkRequest request, std::optional<QByteArray> form,
                                           QString what)
{
    request.setTransferTimeout(identityCallTimeoutMs);
    // Redirects are not followed, so a code or bearer token is not carried on to another address;
    // a 3xx answer fails the test for 200 below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("accept", "application/json");
    // Declared before the reply, so that the reply is released first.
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(new QNetworkAccessManager);
    PendingReplies::endWithApplication(network.get());
    if (form)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(form ? network->post(request, *form)
                                                                  : network->get(request));
    co_await reply.get();
    // Without an HTTP answer, as after a timeout, the attribute is missing and the status is 0;
    // the message then uses the network error's text.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Parsed before the status is looked at, because a refusal can carry a JSON object with
    // "error" too.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    qCDebug(lcGoogleSignIn).noquote() << what << status << int(reply->error());
    if (status != 200) {
        const QString error = answer.value(u"error").toString();
        identityFail(what + QStringLiteral(" answered ")
                     + (status ? QStringLiteral("HTTP %1").arg(status) : reply->errorString())
                     + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
    }
    // An unparsable body, an array and a literal {} all arrive here as an empty object.
    if (answer.isEmpty())
        identityFail(what + QStringLiteral(" answered no JSON object"));
    co_return answer;
}

// The identity token's claims. It came straight from the token address over a checked
// connection, so its signature is left to the service that receives it.
QJsonObject identityClaims(const QString &idToken, const QString &clientId, qint64 nowMs)
{
    // The token is a JWT of header, payload and signature joined by dots; only the payload, the
    // middle part, is decoded.
    const QStringList parts = idToken.split(QLatin1Char('.'));
    if (parts.size() != 3)
        identityFail(QStringLiteral("the identity token is malformed"));
    // The abort option makes a bad character fail the decoding instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    const QJsonObject claims = decoded ? QJsonDocument::fromJson(*decoded).object() : QJsonObject();
    if (claims.isEmpty())
        identityFail(QStringLiteral("the identity token is malformed"));
    // OpenID Connect allows one audience as a text or several as a list; in a list, one match is
    // enough.
    const QJsonValue audience = claims.value(u"aud");
    const bool forUs = audience.isArray() ? audience.toArray().contains(clientId)
                                          : audience.toString() == clientId;
    if (!forUs)
        identityFail(QStringLiteral("the identity token was issued to another client"));
    // redeem uses "sub" as the account id and matches the user-info answer against it, so it may
    // not be empty.
    if (claims.value(u"sub").toString().isEmpty())
        identityFail(QStringLiteral("the identity token names no account"));
    // Seconds since the epoch; a token without one never lapses, so it is no token to keep.
    const QJsonValue expiry = claims.value(u"exp");
    // With an "exp" of 1000 the token is accepted while nowMs is at most 1300000: 1000 * 1000 plus
    // the allowance of 300000.
    if (!expiry.isDouble() || expiry.toDouble() * 1000 + identityClockSkewMs < double(nowMs))
        identityFail(QStringLiteral("the identity token has expired"));
    return claims;
}

// A photo is shown and sent on as an address: only a web address counts as one.
QString identityPhoto(const QJsonObject &from)
{
    const QString text = from.value(u"picture").toString().trimmed();
    // Strict mode makes a malformed address invalid where the default mode would try to repair it.
    // A missing picture is an empty text and ends as one.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
                     && !url.host().isEmpty();
    return web ? text : QString();
}

// Only an empty field is filled, so what the identity token said wins over the user-info answer.
void identityFillMissing(QString &field, const QJsonObject &from, QStringView key)
{
    if (field.isEmpty())
        field = key == u"picture" ? identityPhoto(from) : from.value(key).toString();
}
} // namespace

// One wait for the browser. The listener and the time limit call back into it through raw
// pointers, which stay valid because both are its members and it is neither copied nor moved once
// made.
struct DesktopGoogleSignIn::Attempt {
    // For signIn, code leads on to redeem, cancelled returns no account and failed throws the
    // value as the message.
    enum class End { code, cancelled, failed };
    struct Outcome {
        End end = End::cancelled;
        QString value; // the code, or why it failed
    };

    void finish(Outcome outcome)
    {
        // The limit is stopped before the result is set, since setting it lets signIn go on.
        limit.stop();
        result.set(std::move(outcome));
    }
    LoopbackRedirectListener::Answer judge(const QUrlQuery &query)
    {
        // A second answer, for instance from a reloaded page, must not replace the outcome already
        // set.
        if (result.isSet())
            return {410, QStringLiteral("This sign-in has ended. You can close this window.")};
        // Not this sign-in's answer: refused, and the wait goes on.
        if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state)
            return {400, QStringLiteral("This answer does not belong to the sign-in in progress.")};
        const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        // This is OAuth's code for a user who declined, so it counts as a cancellation and not as
        // an error.
        if (error == QLatin1String("access_denied")) {
            finish({End::cancelled, {}});
            return {200, QStringLiteral("Sign-in cancelled. You can close this window.")};
        }
        // An answer with neither an error nor a code fails as well, and an error outweighs a code
        // sent along with it.
        if (!error.isEmpty() || code.isEmpty()) {
            finish({End::failed, QStringLiteral("the provider refused the sign-in: ")
                                     + (error.isEmpty() ? QStringLiteral("no code") : error)});
            return {400, QStringLiteral("Sign-in failed. You can close this window.")};
        }
        finish({End::code, code});
        return {200, QStringLiteral("Signed in. You can close this window and return to Kestrova.")};
    }

    // Drawn anew for each Attempt, so a late answer to an earlier sign-in does not match.
    QString state = identityRandomText(24);
    // The handler uses result and limit, which are constructed after the listener; that works
    // because signIn calls listen only once the Attempt is complete.
    LoopbackRedirectListener listener{[this](const QUrlQuery &query) { return judge(query); }};
    AsyncResult<Outcome> result;
    QTimer limit;
};

DesktopGoogleSignIn::Settings DesktopGoogleSignIn::Settings::fromDeployment()
{
    Settings settings;
    // When set, this variable replaces all three addresses together; the client secret and the
    // time limit still come from the deployment settings.
    QString base = qEnvironmentVariable("KESTROVA_IDENTITY_BASE").trimmed();
    if (!base.isEmpty()) {
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        settings.authorizationUrl = QUrl(base + QStringLiteral("oauth/authorize"));
        settings.tokenUrl = QUrl(base + QStringLiteral("oauth/token"));
        settings.userInfoUrl = QUrl(base + QStringLiteral("oauth/userinfo"));
    } else {
        settings.authorizationUrl = DeploymentSettings::googleAuthorizationUrl();
        settings.tokenUrl = DeploymentSettings::googleTokenUrl();
        settings.userInfoUrl = DeploymentSettings::googleUserInfoUrl();
    }
    settings.clientSecret = DeploymentSettings::googleClientSecret();
    // The setting is in seconds and QTimer takes milliseconds: 120 becomes 120000.
    settings.timeLimitMs = DeploymentSettings::googleSignInTimeLimitSeconds() * 1000;
    settings.openBrowser = &LinkOpener::open;
    return settings;
}

DesktopGoogleSignIn::DesktopGoogleSignIn(Settings settings)
    : m_settings(std::move(settings))
{
}

DesktopGoogleSignIn::~DesktopGoogleSignIn()
{
    // A signIn still suspended wakes with a cancelled outcome and returns no account, instead of
    // waiting on without its owner.
    cancel();
}

void DesktopGoogleSignIn::cancel()
{
    // m_waiting is emptied first, so code woken by the result finds no attempt waiting, and the
    // local share keeps the Attempt alive until finish returns. With nothing waiting the call does
    // nothing.
    if (const std::shared_ptr<Attempt> waiting = std::exchange(m_waiting, nullptr)) {
        waiting->listener.close();
        waiting->finish({Attempt::End::cancelled, {}});
    }
}

QCoro::Task<std::optional<GoogleAccount>> DesktopGoogleSignIn::signIn(QStringList scopes,
                                                                      QString serverClientId)
{
    // One sign-in at a time: the one still waiting ends as cancelled.
    cancel();
    // Both addresses are checked before the browser opens, so a bad token address fails now and
    // not after the user has signed in.
    identityRequireSafe(m_settings.authorizationUrl, "the authorization address");
    identityRequireSafe(m_settings.tokenUrl, "the token address");
    auto attempt = std::make_shared<Attempt>();
    if (!attempt->listener.listen(m_settings.loopbackPort))
        identityFail(QStringLiteral("no loopback port to wait for the browser on"));
    // redeem sends this same text again, because the token request must repeat the redirect_uri of
    // the authorization request.
    const QString redirectUri = attempt->listener.redirectUri().toString();
    const QString verifier = identityRandomText(48);

    // The identity token comes only with "openid".
    if (!scopes.contains(QLatin1String("openid")))
        scopes.prepend(QStringLiteral("openid"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), serverClientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    query.addQueryItem(QStringLiteral("scope"), scopes.join(QLatin1Char(' ')));
    query.addQueryItem(QStringLiteral("state"), attempt->state);
    query.addQueryItem(QStringLiteral("code_challenge"), identityChallenge(verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    QUrl address = m_settings.authorizationUrl;
    // This replaces any query the configured address already had.
    address.setQuery(query);

    // Set before the browser opens, so that cancel can reach the attempt from here on.
    m_waiting = attempt;
    attempt->limit.setSingleShot(true);
    // A shared pointer held by the Attempt's own timer would keep the Attempt alive through
    // itself, hence the raw one.
    QObject::connect(&attempt->limit, &QTimer::timeout, [raw = attempt.get()] {
        qCInfo(lcGoogleSignIn) << "no answer from the browser in time";
        raw->listener.close();
        raw->finish({Attempt::End::cancelled, {}});
    });
    attempt->limit.start(m_settings.timeLimitMs);
    std::function<bool(const QUrl &)> open = m_settings.openBrowser;
    if (!open)
        open = &LinkOpener::open;
    if (!open(address)) {
        // Closes the listener and stops the limit before the throw; otherwise m_waiting would keep
        // both running.
        cancel();
        identityFail(QStringLiteral("the browser could not be opened"));
    }

    // This object may be gone when the wait ends: nothing of it is used past here.
    Settings settings = m_settings;
    const Attempt::Outcome outcome = co_await attempt->result.wait();
    // judge sets the result but leaves the listener open, so it is closed here.
    attempt->listener.close();
    switch (outcome.end) {
    case Attempt::End::cancelled:
        co_return std::nullopt;
    case Attempt::End::failed:
        // identityFail does not return, so control cannot fall into the next case.
        identityFail(outcome.value);
    case Attempt::End::code:
        break;
    }
    QString code = outcome.value;
    QString clientId = serverClientId;
    QString redirect = redirectUri;
    QString codeVerifier = verifier;
    GoogleAccount account = co_await redeem(std::move(settings), std::move(code), std::move(codeVerifier),
                                            std::move(redirect), std::move(clientId));
    co_return account;
}

// Works on its parameters alone, as signIn may reach it after the object is gone. A failure of the
// token request or of the identity token throws, while one of the user-info request is only
// logged.
QCoro::Task<GoogleAccount> DesktopGoogleSignIn::redeem(Settings settings, QString code, QString verifier,
                                                       QString redirectUri, QString clientId)
{
    QList<std::pair<QString, QString>> fields{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                              {QStringLiteral("code"), code},
                                              {QStringLiteral("code_verifier"), verifier},
                                              {QStringLiteral("client_id"), clientId},
                                              {QStringLiteral("redirect_uri"), redirectUri}};
    // Without a configured secret the field is left out, not sent empty; the verifier goes along
    // either way.
    if (!settings.clientSecret.isEmpty())
        fields.append({QStringLiteral("client_secret"), settings.clientSecret});
    QByteArray form;
    // Values are percent-encoded because "+", "&" and "=" have a meaning of their own in a form:
    // "4/a+b" is sent as "4%2Fa%2Bb". The keys are plain ASCII names and need no encoding.
    for (const auto &[key, value] : std::as_const(fields))
        form += (form.isEmpty() ? "" : "&") + key.toLatin1() + '=' + QUrl::toPercentEncoding(value);
    std::optional<QByteArray> body = std::move(form);
    QString tokenWhat = QStringLiteral("the token address");
    const QJsonObject tokens = co_await identityFetchJson(QNetworkRequest(settings.tokenUrl),
                                                         std::move(body), std::move(tokenWhat));
    GoogleAccount account;
    account.idToken = tokens.value(u"id_token").toString();
    if (account.idToken.isEmpty())
        identityFail(QStringLiteral("the token address gave no identity token"));
    const Clock &clock = settings.clock ? *settings.clock : Clock::system();
    const QJsonObject claims = identityClaims(account.idToken, clientId, clock.nowMs());
    account.id = claims.value(u"sub").toString();
    account.email = claims.value(u"email").toString();
    account.displayName = claims.value(u"name").toString();
    account.photoUrl = identityPhoto(claims);

    const QString accessToken = tokens.value(u"access_token").toString();
    // A missing email alone does not cause the second request, though it is filled in when the
    // request is made.
    const bool incomplete = account.displayName.isEmpty() || account.photoUrl.isEmpty();
    if (!incomplete || accessToken.isEmpty() || settings.userInfoUrl.isEmpty())
        co_return account;
    try {
        // Checked inside the try, so a bad user-info address costs only the extra details and not
        // the sign-in.
        identityRequireSafe(settings.userInfoUrl, "the user-info address");
        QNetworkRequest request(settings.userInfoUrl);
        request.setRawHeader("authorization", "Bearer " + accessToken.toUtf8());
        QString infoWhat = QStringLiteral("the user-info address");
        const QJsonObject info = co_await identityFetchJson(std::move(request), std::nullopt,
                                                            std::move(infoWhat));
        // An answer about another "sub" is ignored, as it would mix the details of two accounts.
        if (info.value(u"sub").toString() == account.id) {
            identityFillMissing(account.displayName, info, u"name");
            identityFillMissing(account.photoUrl, info, u"picture");
            identityFillMissing(account.email, info, u"email");
        }
    } catch (const std::exception &failure) {
        // The sign-in stands without them: the service keeps what the account had.
        qCInfo(lcGoogleSignIn).noquote() << QString::fromUtf8(failure.what());
    }
    co_return account;
}
