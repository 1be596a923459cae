#include "core/http/write_keys.h"

#include "core/app/clock.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/http_failure.h"
#include "core/http/read_paths.h"
#include "core/http/request_timeouts.h"

#include <QCryptographicHash>
#include <QNetworkRequest>
#include <QUuid>

WriteKeys &WriteKeys::instance()
{
    static WriteKeys *keys = new WriteKeys;
    return *keys;
}

WriteKeys::WriteKeys()
    : m_clock(&Clock::system())
{
    // A key pinned for one account must never reach the service under another.
    EventBus::bus().on(Events::onLogout, [this](const QVariant &) { clear(); });
}

void WriteKeys::setClockForTesting(const Clock *clock)
{
    m_clock = clock ? clock : &Clock::system();
}

qint64 WriteKeys::nowMs() const
{
    return m_clock->nowMs();
}

QByteArray WriteKeys::headerValue(const QByteArray &key)
{
    return '"' + key + '"';
}

WriteKeys::Ticket WriteKeys::stamp(QNetworkRequest &request, QByteArrayView method, QByteArrayView content)
{
    if (method == "GET" || method == "HEAD" || ReadPaths::contains(request.url()))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(method);
    hash.addData("\n");
    hash.addData(request.url().toEncoded());
    hash.addData("\n");
    hash.addData(content);
    Ticket ticket{{}, hash.result()};

    const qint64 now = nowMs();
    m_pinned.removeIf([now](const auto &entry) { return now - entry.value().atMs > pinLifetimeMs; });
    if (const auto pinned = m_pinned.constFind(ticket.fingerprint); pinned != m_pinned.cend())
        ticket.key = pinned->key;
    else
        ticket.key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    request.setRawHeader(headerName, headerValue(ticket.key));
    return ticket;
}

void WriteKeys::settle(const Ticket &ticket, Ending ending)
{
    if (ticket.key.isEmpty())
        return;
    switch (ending) {
    case Ending::answered:
        // A newer lost write of the same content keeps its own key.
        if (const auto pinned = m_pinned.constFind(ticket.fingerprint);
            pinned != m_pinned.cend() && pinned->key == ticket.key)
            m_pinned.erase(pinned);
        break;
    case Ending::outcomeUnknown:
        m_pinned.insert(ticket.fingerprint, Pinned{ticket.key, nowMs()});
        break;
    case Ending::notSent:
        break;
    }
}

WriteKeys::Ending WriteKeys::endingOf(const HttpFailure *failure, const RequestTimeouts &watch)
{
    if (!failure || failure->kind == HttpFailure::Kind::badResponse)
        return Ending::answered;
    const bool answerLost = failure->kind == HttpFailure::Kind::receiveTimeout
                            || failure->kind == HttpFailure::Kind::other;
    return answerLost && watch.requestSentWhole() ? Ending::outcomeUnknown : Ending::notSent;
}
