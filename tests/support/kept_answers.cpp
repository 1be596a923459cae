/*
 * Keeps the successful answers to requests that carry an idempotency key, so that a repeated
 * request can be given the first answer again. keep() stores an answer in m_kept under its key and
 * notes time and key in the queue m_order; repeatOf() looks it up and compares fingerprints.
 * Replacing a key's answer leaves its older queue entry behind, so a queue entry counts only while
 * its time equals that of the kept answer. entries() and restore() carry the answers out and back
 * in.
 */
#include "kept_answers.h"

#include "core/app/clock.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

KeptAnswers::KeptAnswers()
    : m_clock(&Clock::system())
{
}

void KeptAnswers::setClock(const Clock *clock)
{
    // The clock is borrowed and must outlive its use here; null brings back the system clock, so
    // m_clock is never null.
    m_clock = clock ? clock : &Clock::system();
}

QString KeptAnswers::keyOf(const TestService::Request &request)
{
    QString key = request.header(QStringLiteral("idempotency-key")).trimmed();
    // Strips one pair of quotes, so "abc" and abc are the same key; the size test keeps a lone
    // quote whole.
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
    // The boundary is swapped for a fixed word in a copy of the body, so two sendings of one form
    // hash alike.
    hash.addData(boundary.isEmpty() ? request.body : QByteArray(request.body).replace(boundary, "boundary"));
    return hash.result().toHex();
}

// Refusals do not count as applied and so are not kept: a client can try again under the same key.
bool KeptAnswers::applied(const TestService::Reply &reply)
{
    if (reply.status != 200 || reply.drop)
        return false;
    const QJsonValue code = QJsonDocument::fromJson(reply.body).object().value(u"code");
    return code.isDouble() && code.toDouble() == 0;
}

bool KeptAnswers::expired(qint64 atMs) const
{
    // An answer exactly lifetimeMs old still counts.
    return m_clock->nowMs() - atMs > lifetimeMs;
}

bool KeptAnswers::has(const QString &key) const
{
    const auto kept = m_kept.constFind(key);
    return kept != m_kept.cend() && !expired(kept->atMs);
}

std::optional<TestService::Reply> KeptAnswers::repeatOf(const TestService::Request &request) const
{
    const QString key = keyOf(request);
    const auto kept = m_kept.constFind(key);
    if (key.isEmpty() || kept == m_kept.cend() || expired(kept->atMs))
        return std::nullopt;
    // The same key with another method, path, query or body is refused, not answered with the
    // other request's reply.
    if (kept->fingerprint != fingerprintOf(request))
        return TestService::raw(422, TestService::failure(422, QStringLiteral("Idempotency-Key 已用于另一个请求")).body,
                                "application/json; charset=utf-8");
    // Only these four fields are carried over; whatever else a reply holds stays at its default.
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
    insert(key, Kept{fingerprintOf(request), reply, m_clock->nowMs()});
}

void KeptAnswers::insert(const QString &key, Kept kept)
{
    // atMs has to be read before kept is moved from on the next line.
    m_order.emplace_back(kept.atMs, key);
    m_kept.insert(key, std::move(kept));
}

void KeptAnswers::prune()
{
    // Stops at the first entry still alive, which relies on the queue running from oldest to
    // newest.
    while (!m_order.empty() && expired(m_order.front().first)) {
        const auto kept = m_kept.constFind(m_order.front().second);
        // For a key kept at 1000 and again at 5000, dropping the entry of 1000 leaves the newer
        // answer in place.
        if (kept != m_kept.cend() && kept->atMs == m_order.front().first)
            m_kept.erase(kept);
        m_order.pop_front();
    }
}

std::optional<qint64> KeptAnswers::oldestMs() const
{
    for (const auto &[atMs, key] : m_order) {
        const auto kept = m_kept.constFind(key);
        if (kept != m_kept.cend() && kept->atMs == atMs && !expired(atMs))
            return atMs;
    }
    return std::nullopt;
}

void KeptAnswers::clear()
{
    m_kept.clear();
    m_order.clear();
}

QJsonObject KeptAnswers::entry(const QString &key) const
{
    const auto kept = m_kept.constFind(key);
    if (kept == m_kept.cend())
        return {};
    return {{QStringLiteral("key"), key},
            {QStringLiteral("fingerprint"), QString::fromLatin1(kept->fingerprint)},
            {QStringLiteral("status"), kept->reply.status},
            {QStringLiteral("contentType"), QString::fromUtf8(kept->reply.contentType)},
            {QStringLiteral("body"), QString::fromUtf8(kept->reply.body)},
            {QStringLiteral("at"), kept->atMs}};
}

QList<QJsonObject> KeptAnswers::entries() const
{
    QList<QJsonObject> entries;
    QSet<QString> listed;
    for (const auto &[atMs, key] : m_order) {
        const auto kept = m_kept.constFind(key);
        // listed guards against a key stored twice within one millisecond, whose two queue entries
        // would both match.
        if (kept != m_kept.cend() && kept->atMs == atMs && !expired(atMs) && !listed.contains(key)) {
            listed.insert(key);
            entries.append(entry(key));
        }
    }
    return entries;
}

// problem must not be null: it is cleared for a well-formed entry and otherwise names the first
// check that failed. True also covers an entry that has expired and is left out. Entries should
// come oldest first, as entries() gives them, because insert() appends to the queue that prune()
// reads in order.
bool KeptAnswers::restore(const QJsonObject &entry, QString *problem)
{
    static const QRegularExpression sha256(QStringLiteral("^[0-9a-f]{64}$"));
    const QJsonValue at = entry.value(u"at");
    bool atRead = at.isDouble();
    // Written as text by the services that kept them inside state.json.
    const qint64 atMs = at.isString() ? at.toString().toLongLong(&atRead) : at.toInteger();
    const QJsonValue status = entry.value(u"status");
    const QString key = entry.value(u"key").toString();
    if (key.isEmpty())
        *problem = QStringLiteral("no key");
    else if (!sha256.match(entry.value(u"fingerprint").toString()).hasMatch())
        *problem = QStringLiteral("no fingerprint");
    else if (!status.isDouble() || status.toInt() < 100 || status.toInt() > 599)
        *problem = QStringLiteral("no status");
    else if (!entry.value(u"contentType").isString() || !entry.value(u"body").isString())
        *problem = QStringLiteral("no answer");
    else if (!atRead || atMs <= 0)
        *problem = QStringLiteral("no time");
    else
        problem->clear();
    if (!problem->isEmpty())
        return false;
    if (expired(atMs))
        return true;
    TestService::Reply reply;
    reply.status = status.toInt();
    reply.contentType = entry.value(u"contentType").toString().toUtf8();
    reply.body = entry.value(u"body").toString().toUtf8();
    insert(key, Kept{entry.value(u"fingerprint").toString().toLatin1(), reply, atMs});
    return true;
}
