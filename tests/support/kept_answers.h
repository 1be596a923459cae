#pragma once

#include "test_service.h"

#include <QHash>
#include <QJsonObject>
#include <optional>

class Clock;

// The answers of applied writes, by the Idempotency-Key they came with, so that a write sent
// again is applied once: a repeat (same key, same request) gets the kept answer, the same key
// on another request is refused with 422. Only an applied write's answer (a handler's, HTTP 200,
// code 0) is kept: any other changed nothing, and a repeat of it is handled afresh. Kept a day.
class KeptAnswers {
public:
    static constexpr qint64 lifetimeMs = 24LL * 60 * 60 * 1000;

    KeptAnswers();

    // The key a request carries, its quotes taken off; empty when it has none.
    static QString keyOf(const TestService::Request &request);
    // The answer to a request whose key was seen before; nothing for a new key.
    std::optional<TestService::Reply> repeatOf(const TestService::Request &request) const;
    // Keeps the answer to a request with a key when it applied the write.
    void keep(const TestService::Request &request, const TestService::Reply &reply);
    static bool applied(const TestService::Reply &reply);
    bool has(const QString &key) const { return m_kept.contains(key); }
    // Drops a kept answer: the request turned out to have changed nothing (a read sent by POST).
    void forget(const QString &key) { m_kept.remove(key); }
    qsizetype size() const { return m_kept.size(); }

    // The kept answers as JSON and back, for a service that outlives its process.
    QJsonObject state() const;
    void restore(const QJsonObject &state);
    void setClockForTesting(const Clock *clock);

private:
    struct Kept {
        QByteArray fingerprint;
        TestService::Reply reply;
        qint64 atMs = 0;
    };
    static QByteArray fingerprintOf(const TestService::Request &request);
    void prune();

    QHash<QString, Kept> m_kept;
    const Clock *m_clock;
};
