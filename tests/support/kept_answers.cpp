#include "kept_answers.h"

#include "core/app/clock.h"

#include <QCryptographicHash>
#include <QJsonDocument>

KeptAnswers::KeptAnswers()
    : m_clock(&Clock::system())
{
}

void KeptAnswers::setClockForTesting(const Clock *clock)
{
    m_clock = clock ? clock : &Clock::system();
}

QString KeptAnswers::keyOf(const TestService::Request &request)
{
    QString key = request.header(QStringLiteral("idempotency-key")).trimmed();
    if (key.size() >= 2 && key.startsWith(u'"') && key.endsWith(u'"'))
        key = key.mid(1, key.size() - 2);
    return key;
}

QByteArray KeptAnswers::fingerprintOf(const TestService::Request &request)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray head = request.method.toUtf8() + '\n' + request.path.toUtf8() + '?'
                            + request.query.toString(QUrl::FullyEncoded).toUtf8() + '\n';
    hash.addData(head);
    // A form's parts are told apart by a boundary made afresh for each sending.
    const QString type = request.header(QStringLiteral("content-type"));
    const qsizetype at = type.indexOf(QLatin1String("boundary="));
    QByteArray boundary = at < 0 ? QByteArray() : type.mid(at + 9).section(u';', 0, 0).trimmed().toUtf8();
    if (boundary.size() > 1 && boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    hash.addData(boundary.isEmpty() ? request.body : QByteArray(request.body).replace(boundary, "boundary"));
    return hash.result().toHex();
}

bool KeptAnswers::applied(const TestService::Reply &reply)
{
    if (reply.status != 200 || reply.drop)
        return false;
    const QJsonValue code = QJsonDocument::fromJson(reply.body).object().value(u"code");
    return code.isDouble() && code.toDouble() == 0;
}

std::optional<TestService::Reply> KeptAnswers::repeatOf(const TestService::Request &request) const
{
    const QString key = keyOf(request);
    const auto kept = m_kept.constFind(key);
    if (key.isEmpty() || kept == m_kept.cend() || m_clock->nowMs() - kept->atMs > lifetimeMs)
        return std::nullopt;
    if (kept->fingerprint != fingerprintOf(request))
        return TestService::raw(422, TestService::failure(422, QStringLiteral("Idempotency-Key 已用于另一个请求")).body,
                                "application/json; charset=utf-8");
    TestService::Reply reply;
    reply.status = kept->reply.status;
    reply.body = kept->reply.body;
    reply.contentType = kept->reply.contentType;
    reply.location = kept->reply.location;
    return reply;
}

void KeptAnswers::keep(const TestService::Request &request, const TestService::Reply &reply)
{
    const QString key = keyOf(request);
    if (key.isEmpty() || !applied(reply))
        return;
    prune();
    m_kept.insert(key, Kept{fingerprintOf(request), reply, m_clock->nowMs()});
}

void KeptAnswers::prune()
{
    const qint64 now = m_clock->nowMs();
    m_kept.removeIf([now](const auto &entry) { return now - entry.value().atMs > lifetimeMs; });
}

QJsonObject KeptAnswers::state() const
{
    QJsonObject state;
    for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it)
        state.insert(it.key(), QJsonObject{{QStringLiteral("fingerprint"), QString::fromLatin1(it->fingerprint)},
                                           {QStringLiteral("status"), it->reply.status},
                                           {QStringLiteral("contentType"), QString::fromUtf8(it->reply.contentType)},
                                           {QStringLiteral("body"), QString::fromUtf8(it->reply.body)},
                                           {QStringLiteral("at"), QString::number(it->atMs)}});
    return state;
}

void KeptAnswers::restore(const QJsonObject &state)
{
    m_kept.clear();
    for (auto it = state.begin(); it != state.end(); ++it) {
        const QJsonObject kept = it.value().toObject();
        TestService::Reply reply;
        reply.status = kept.value(u"status").toInt();
        reply.contentType = kept.value(u"contentType").toString().toUtf8();
        reply.body = kept.value(u"body").toString().toUtf8();
        m_kept.insert(it.key(), Kept{kept.value(u"fingerprint").toString().toLatin1(), reply,
                                     kept.value(u"at").toString().toLongLong()});
    }
    prune();
}
