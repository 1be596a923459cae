#pragma once

#include "test_service.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// One account's device sessions on the test service: sign-in bound to a device (by SMS code
// or Google), the device limit with pending tokens, legacy tokens (answered 4203) and
// revoked tokens (10020).
class FakeDeviceApi {
public:
    struct Session {
        QString sessionId;
        QString token;
        QString deviceId;
        QString deviceName;
        QString platform;
        qint64 lastActiveTime = 0;
        bool legacy = false;
    };

    static constexpr qint64 accountCreateDate = 1700000000000;

    // Installs the handlers of "/login" and the "device/..." paths on the service.
    explicit FakeDeviceApi(TestService &service);

    void setMaxDevices(int maxDevices) { m_maxDevices = maxDevices; }
    // Put before the tokens it issues, so that accounts on one service never share one.
    void setTokenPrefix(const QString &prefix) { m_tokenPrefix = prefix; }
    // Asked before "/login" signs a device in; a reply given refuses the sign-in with it.
    using LoginCheck = std::function<std::optional<TestService::Reply>(const TestService::Request &)>;
    void setLoginCheck(LoginCheck check) { m_loginCheck = std::move(check); }
    // Asked of the identity token "/googleLogin" carries (FakeGoogleIdentity::verify); false
    // refuses the sign-in.
    void setGoogleTokenCheck(std::function<bool(const QString &)> check) { m_googleTokenCheck = std::move(check); }
    // A signed-in device of the account; gives its token.
    QString addSession(const QString &deviceName, const QString &platform, qint64 lastActiveTime,
                       const QString &deviceId = {});
    // A token from before sessions were bound to devices. It answers 4203 everywhere but
    // "device/migrateLegacy", also after it was migrated.
    void addLegacyToken(const QString &token);
    void revoke(const QString &token);

    QList<Session> sessions() const { return m_sessions; }
    std::optional<Session> sessionOf(const QString &token) const;
    // Whether the token is one of this account's: a session's, a legacy or a pending one.
    bool owns(const QString &token) const;
    // The next reply of the path is held until TestService::releaseHeld().
    void holdNextReply(const QString &path);

    // The sessions, legacy and pending tokens and the device limit as one JSON object, and
    // back (restore replaces them all).
    QJsonObject state() const;
    void restore(const QJsonObject &state);

    // The reply a request's token earns before any work: 4203 for a legacy token, 10020 for
    // a missing, revoked or unknown one; nothing for a live device session.
    std::optional<TestService::Reply> rejection(const TestService::Request &request) const;
    // The handler behind that check: it answers only requests of a live device session.
    TestService::Handler signedIn(TestService::Handler handler) const;

private:
    using Handler = std::function<TestService::Reply(const TestService::Request &)>;
    void install(const QString &path, const QString &method, Handler handler);

    TestService::Reply login(const TestService::Request &request);
    TestService::Reply googleLogin(const TestService::Request &request);
    TestService::Reply replaceLogin(const TestService::Request &request);
    TestService::Reply migrateLegacy(const TestService::Request &request);
    TestService::Reply listSessions(const TestService::Request &request) const;
    TestService::Reply remove(const TestService::Request &request);
    TestService::Reply logoutAll(const TestService::Request &request);

    // A new session for the device, or the device limit (4201) with a pending token.
    TestService::Reply signIn(const Session &device, bool *issued = nullptr);
    TestService::Reply issue(Session device);
    TestService::Reply limitReached(const Session &device);
    int countedSessions() const;
    QJsonObject sessionJson(const Session &session, const QString &callerToken) const;

    TestService &m_service;
    LoginCheck m_loginCheck;
    QString m_tokenPrefix;
    std::function<bool(const QString &)> m_googleTokenCheck;
    int m_maxDevices = 2;
    int m_nextId = 1;
    QList<Session> m_sessions;
    QSet<QString> m_legacyTokens;
    QHash<QString, Session> m_pending;
    QSet<QString> m_holdNext;
};
