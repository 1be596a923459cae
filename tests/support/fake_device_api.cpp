/*
 * Keeps login sessions in memory and answers the sign-in, migration, device-list and logout calls
 * from them. Both sign-ins and the migration go through signIn, which drops the same device's old
 * session, then either issues a new one or, at the device limit, parks the sign-in under a pending
 * token for replaceLogin to finish. Legacy tokens live in a set of their own beside their session
 * entries, and that set decides who is told to migrate. Other fakes wrap their handlers in
 * signedIn to share the same token check, and state and restore carry the sessions over to another
 * instance.
 */
#include "fake_device_api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>

namespace {
// A missing key, or a value that is not a string, gives an empty string, which the sign-in calls
// treat as not sent.
QString field(const TestService::Request &request, const QString &key)
{
    return request.json().toObject().value(key).toString();
}
} // namespace

FakeDeviceApi::FakeDeviceApi(TestService &service)
    : m_service(service)
{
    const QString post = QStringLiteral("POST");
    install(QStringLiteral("login"), post, [this](const auto &r) { return login(r); });
    install(QStringLiteral("googleLogin"), post, [this](const auto &r) { return googleLogin(r); });
    install(QStringLiteral("device/replaceLogin"), post, [this](const auto &r) { return replaceLogin(r); });
    install(QStringLiteral("device/migrateLegacy"), post, [this](const auto &r) { return migrateLegacy(r); });
    install(QStringLiteral("device/sessions"), QStringLiteral("GET"), [this](const auto &r) { return listSessions(r); });
    install(QStringLiteral("device/remove"), post, [this](const auto &r) { return remove(r); });
    install(QStringLiteral("device/logoutAll"), post, [this](const auto &r) { return logoutAll(r); });
}

// Wraps each handler so that holdNextReply works for every path registered here. The handlers
// capture this object, which must stay in place while the service takes calls.
void FakeDeviceApi::install(const QString &path, const QString &method, Handler handler)
{
    m_service.on(path, [this, path, handler](const TestService::Request &request) {
        TestService::Reply reply = handler(request);
        // remove() is true only if the path was waiting, so the mark is used up by one reply. The
        // handler has already run by then: a held login has its session stored before the client
        // hears of it.
        if (m_holdNext.remove(path))
            reply.hold = true;
        return reply;
    }, method);
}

// Adds a session directly, without the device limit or the same-device check of signIn, so a test
// can start from any set of devices.
QString FakeDeviceApi::addSession(const QString &deviceName, const QString &platform,
                                  qint64 lastActiveTime, const QString &deviceId)
{
    Session session;
    session.sessionId = QStringLiteral("session-%1").arg(m_nextId);
    // The number is raised here, after the session id has used it, so both ids share it: at 3 they
    // end in "session-3" and "device-token-3", and the default device id is "session-3-device".
    session.token = m_tokenPrefix + QStringLiteral("device-token-%1").arg(m_nextId++);
    session.deviceId = deviceId.isEmpty() ? session.sessionId + QStringLiteral("-device") : deviceId;
    session.deviceName = deviceName;
    session.platform = platform;
    session.lastActiveTime = lastActiveTime;
    m_sessions.append(session);
    return session.token;
}

// The token goes into the set, which makes calls answer 4203, and into the sessions, which makes
// it show in the device list. It takes no place under the device limit.
void FakeDeviceApi::addLegacyToken(const QString &token)
{
    m_legacyTokens.insert(token);
    Session session;
    session.sessionId = QStringLiteral("legacy-%1").arg(m_nextId++);
    session.token = token;
    session.deviceName = QStringLiteral("旧版本客户端");
    session.platform = QStringLiteral("legacy");
    session.legacy = true;
    m_sessions.append(session);
}

// Clears both places a token can be in, so a revoked legacy token is afterwards refused with
// 10020, not 4203.
void FakeDeviceApi::revoke(const QString &token)
{
    m_legacyTokens.remove(token);
    m_sessions.removeIf([&token](const Session &session) { return session.token == token; });
}

// Legacy entries are passed over, so a token that still has to migrate does not count as signed
// in. The result is a copy and does not follow later changes.
std::optional<FakeDeviceApi::Session> FakeDeviceApi::sessionOf(const QString &token) const
{
    for (const Session &session : m_sessions)
        if (session.token == token && !session.legacy)
            return session;
    return std::nullopt;
}

// Wider than sessionOf: legacy tokens and pending tokens count as well, including a migrated
// legacy token that no longer has a session entry.
bool FakeDeviceApi::owns(const QString &token) const
{
    if (token.isEmpty())
        return false;
    for (const Session &session : m_sessions)
        if (session.token == token)
            return true;
    return m_legacyTokens.contains(token) || m_pending.contains(token);
}

// Paths are kept in a set, so asking twice before a call still holds one reply.
void FakeDeviceApi::holdNextReply(const QString &path)
{
    m_holdNext.insert(path);
}

namespace {
QJsonObject storedSession(const FakeDeviceApi::Session &session)
{
    return {{QStringLiteral("sessionId"), session.sessionId},
            {QStringLiteral("token"), session.token},
            {QStringLiteral("deviceId"), session.deviceId},
            {QStringLiteral("deviceName"), session.deviceName},
            {QStringLiteral("platform"), session.platform},
            {QStringLiteral("lastActiveTime"), session.lastActiveTime},
            {QStringLiteral("legacy"), session.legacy}};
}

FakeDeviceApi::Session sessionFrom(const QJsonObject &json)
{
    FakeDeviceApi::Session session;
    session.sessionId = json.value(u"sessionId").toString();
    session.token = json.value(u"token").toString();
    session.deviceId = json.value(u"deviceId").toString();
    session.deviceName = json.value(u"deviceName").toString();
    session.platform = json.value(u"platform").toString();
    session.lastActiveTime = json.value(u"lastActiveTime").toInteger();
    session.legacy = json.value(u"legacy").toBool();
    return session;
}
} // namespace

// Holds what restore needs to go on with the same tokens and numbering. Waiting holds, the token
// prefix and the check callbacks are not part of it and must be set again.
QJsonObject FakeDeviceApi::state() const
{
    QJsonArray sessions;
    for (const Session &session : m_sessions)
        sessions.append(storedSession(session));
    QStringList legacyTokens = m_legacyTokens.values();
    // A set has no fixed order; sorting gives the same JSON for the same tokens.
    legacyTokens.sort();
    const QJsonArray legacy = QJsonArray::fromStringList(legacyTokens);
    QJsonObject pending;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        pending.insert(it.key(), storedSession(it.value()));
    return {{QStringLiteral("sessions"), sessions},
            {QStringLiteral("legacyTokens"), legacy},
            {QStringLiteral("pending"), pending},
            {QStringLiteral("maxDevices"), m_maxDevices},
            {QStringLiteral("nextId"), m_nextId}};
}

// Replaces the present sessions and tokens, with no merging. Missing numbers fall back to 2
// devices and a next id of 1.
void FakeDeviceApi::restore(const QJsonObject &state)
{
    m_sessions.clear();
    for (const QJsonValue &session : state.value(u"sessions").toArray())
        m_sessions.append(sessionFrom(session.toObject()));
    m_legacyTokens.clear();
    for (const QJsonValue &token : state.value(u"legacyTokens").toArray())
        m_legacyTokens.insert(token.toString());
    m_pending.clear();
    const QJsonObject pending = state.value(u"pending").toObject();
    for (auto it = pending.begin(); it != pending.end(); ++it)
        m_pending.insert(it.key(), sessionFrom(it.value().toObject()));
    m_maxDevices = state.value(u"maxDevices").toInt(2);
    // The counter must come back with the sessions; starting again at 1 would hand out ids that
    // restored sessions already use.
    m_nextId = state.value(u"nextId").toInt(1);
}

// Gives the failure to send, or nothing when the token belongs to a device session.
std::optional<TestService::Reply> FakeDeviceApi::rejection(const TestService::Request &request) const
{
    const QString token = request.header(QStringLiteral("token"));
    // Must come before the session check: sessionOf skips legacy entries, so a legacy token would
    // otherwise get 10020 and the client would not learn that it can migrate.
    if (m_legacyTokens.contains(token))
        return TestService::failure(4203, QStringLiteral("当前登录需要迁移为设备会话"));
    if (token.isEmpty() || !sessionOf(token))
        return TestService::failure(10020, QStringLiteral("登录已失效，请重新登录"));
    return std::nullopt;
}

// The token is checked on every call, not when the handler is wrapped, so revoking a session takes
// effect with its next request.
TestService::Handler FakeDeviceApi::signedIn(TestService::Handler handler) const
{
    return [this, handler = std::move(handler)](const TestService::Request &request) {
        if (auto refused = rejection(request))
            return *refused;
        return handler(request);
    };
}

TestService::Reply FakeDeviceApi::login(const TestService::Request &request)
{
    // The test's own check goes first, so its refusal wins over the missing device id below.
    if (m_loginCheck) {
        if (auto refused = m_loginCheck(request))
            return *refused;
    }
    Session device;
    device.deviceId = field(request, QStringLiteral("deviceId"));
    device.deviceName = field(request, QStringLiteral("deviceName"));
    device.platform = field(request, QStringLiteral("os"));
    if (device.deviceId.isEmpty())
        return TestService::failure(1, QStringLiteral("缺少设备标识"));
    return signIn(device);
}

TestService::Reply FakeDeviceApi::googleLogin(const TestService::Request &request)
{
    const QString idToken = field(request, QStringLiteral("idToken"));
    // Without a check set, any token that is not empty is accepted.
    if (idToken.isEmpty() || (m_googleTokenCheck && !m_googleTokenCheck(idToken)))
        return TestService::failure(1, QStringLiteral("Google 凭证无效"));
    // The body carries the device fields only when the identifier was just made.
    Session device;
    device.deviceId = field(request, QStringLiteral("deviceId"));
    // On later sign-ins the identifier comes from the request header instead.
    if (device.deviceId.isEmpty())
        device.deviceId = request.header(QStringLiteral("deviceId"));
    device.deviceName = field(request, QStringLiteral("deviceName"));
    device.platform = QStringLiteral("windows");
    if (device.deviceId.isEmpty())
        return TestService::failure(1, QStringLiteral("缺少设备标识"));
    return signIn(device);
}

// Shared end of login, googleLogin and migrateLegacy. issued, when given, tells the caller whether
// a session was made, which the reply alone does not show plainly.
TestService::Reply FakeDeviceApi::signIn(const Session &device, bool *issued)
{
    if (issued)
        *issued = false;
    // The same machine signing in again takes over its own session.
    for (const Session &session : std::as_const(m_sessions)) {
        if (!session.legacy && session.deviceId == device.deviceId) {
            revoke(session.token);
            // Leaves the loop at once because revoke has just changed the list being walked.
            break;
        }
    }
    // Counted after the device's own session is gone. With a limit of 2 and both places taken, one
    // of the two devices can sign in again (1 < 2), while a third gets the limit reply.
    if (countedSessions() >= m_maxDevices)
        return limitReached(device);
    if (issued)
        *issued = true;
    return issue(device);
}

// Takes the device by value, fills in the new ids and time and stores it. It does not check the
// limit, so callers must have made room first.
TestService::Reply FakeDeviceApi::issue(Session device)
{
    device.sessionId = QStringLiteral("session-%1").arg(m_nextId);
    device.token = m_tokenPrefix + QStringLiteral("device-token-%1").arg(m_nextId++);
    device.lastActiveTime = QDateTime::currentMSecsSinceEpoch();
    device.legacy = false;
    m_sessions.append(device);
    return TestService::envelope(QJsonObject{{QStringLiteral("token"), device.token},
                                             {QStringLiteral("expire"), 2592000},
                                             {QStringLiteral("createDate"), accountCreateDate}});
}

// Keeps the device's details under a pending token, so replaceLogin can finish the sign-in without
// asking for credentials again.
TestService::Reply FakeDeviceApi::limitReached(const Session &device)
{
    const QString pending = m_tokenPrefix + QStringLiteral("pending-%1").arg(m_nextId++);
    m_pending.insert(pending, device);
    QJsonArray sessions;
    // Legacy entries are left out, since removing one would free no counted place. The empty
    // caller token makes every entry "current": false, as nobody is signed in yet.
    for (const Session &session : std::as_const(m_sessions))
        if (!session.legacy)
            sessions.append(sessionJson(session, {}));
    return TestService::failure(4201, QStringLiteral("登录设备已达上限"),
                                QJsonObject{{QStringLiteral("pendingToken"), pending},
                                            {QStringLiteral("maxDevices"), m_maxDevices},
                                            {QStringLiteral("sessions"), sessions}});
}

// Frees the chosen session's place and gives it to the waiting device, so the number of counted
// sessions stays the same.
TestService::Reply FakeDeviceApi::replaceLogin(const TestService::Request &request)
{
    const QString pending = field(request, QStringLiteral("pendingToken"));
    const QString replaced = field(request, QStringLiteral("replacementSessionId"));
    if (!m_pending.contains(pending))
        return TestService::failure(1, QStringLiteral("登录请求已过期，请重新登录"));
    for (const Session &session : std::as_const(m_sessions)) {
        if (session.sessionId == replaced && !session.legacy) {
            revoke(session.token);
            // take() removes the pending entry, so a pending token works once. When the chosen
            // session is not found, the entry stays and the client can choose again.
            return issue(m_pending.take(pending));
        }
    }
    return TestService::failure(1, QStringLiteral("要退出的设备不存在"));
}

TestService::Reply FakeDeviceApi::migrateLegacy(const TestService::Request &request)
{
    const QString token = request.header(QStringLiteral("token"));
    // An unknown token gets the usual 10020 from rejection; a token that already has a device
    // session passes that check and gets code 1.
    if (!m_legacyTokens.contains(token))
        return rejection(request).value_or(TestService::failure(1, QStringLiteral("当前登录无需迁移")));
    Session device;
    device.deviceId = field(request, QStringLiteral("deviceId"));
    device.deviceName = field(request, QStringLiteral("deviceName"));
    device.platform = field(request, QStringLiteral("os"));
    bool issued = false;
    const TestService::Reply reply = signIn(device, &issued);
    // The legacy session gives way to the device session, yet its token keeps answering 4203.
    if (issued)
        m_sessions.removeIf([&token](const Session &s) { return s.legacy && s.token == token; });
    return reply;
}

TestService::Reply FakeDeviceApi::listSessions(const TestService::Request &request) const
{
    if (auto rejected = rejection(request))
        return *rejected;
    QJsonArray sessions;
    // Unlike the list sent with the limit reply, this one includes legacy entries and marks the
    // caller's own session.
    for (const Session &session : m_sessions)
        sessions.append(sessionJson(session, request.header(QStringLiteral("token"))));
    return TestService::envelope(QJsonObject{{QStringLiteral("maxDevices"), m_maxDevices},
                                             {QStringLiteral("sessions"), sessions}});
}

TestService::Reply FakeDeviceApi::remove(const TestService::Request &request)
{
    if (auto rejected = rejection(request))
        return *rejected;
    const QString sessionId = field(request, QStringLiteral("sessionId"));
    // Legacy entries can be removed as well, and so can the caller's own session, whose next call
    // then gets 10020. An unknown id answers false in a normal envelope, not a failure.
    for (const Session &session : std::as_const(m_sessions)) {
        if (session.sessionId == sessionId) {
            revoke(session.token);
            return TestService::envelope(true);
        }
    }
    return TestService::envelope(false);
}

TestService::Reply FakeDeviceApi::logoutAll(const TestService::Request &request)
{
    if (auto rejected = rejection(request))
        return *rejected;
    // Walks a copy because revoke takes entries out of m_sessions during the loop. The caller's
    // session goes too.
    const QList<Session> all = m_sessions;
    for (const Session &session : all)
        revoke(session.token);
    return TestService::envelope(true);
}

int FakeDeviceApi::countedSessions() const
{
    return int(std::count_if(m_sessions.cbegin(), m_sessions.cend(),
                             [](const Session &session) { return !session.legacy; }));
}

QJsonObject FakeDeviceApi::sessionJson(const Session &session, const QString &callerToken) const
{
    QJsonObject json{{QStringLiteral("sessionId"), session.sessionId},
                     {QStringLiteral("deviceName"), session.deviceName},
                     {QStringLiteral("platform"), session.platform},
                     {QStringLiteral("current"), !callerToken.isEmpty() && session.token == callerToken},
                     {QStringLiteral("legacy"), session.legacy}};
    // A session without a known activity time leaves the key out, so no time of 0 is sent.
    if (session.lastActiveTime > 0)
        json.insert(QStringLiteral("lastActiveTime"), session.lastActiveTime);
    return json;
}
