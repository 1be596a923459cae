#pragma once

#include "test_service.h"

#include <QHash>
#include <QJsonObject>
#include <deque>
#include <optional>

class Clock;

// The answers of applied writes, by the Idempotency-Key they came with, so that a write sent
// again is applied once: a repeat (same key, same request) gets the kept answer, the same key
// on another request is refused with 422. Only an applied write's answer (a handler's, HTTP 200,
// code 0) is kept: any other changed nothing, and a repeat of it is handled afresh. Kept a day.
// A request costs one lookup whatever their number; expired ones are dropped oldest first.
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
    // Whether an answer is kept for the key and not yet expired.
    bool has(const QString &key) const;
    // Drops a kept answer: the request turned out to have changed nothing (a read sent by POST).
    void forget(const QString &key) { m_kept.remove(key); }
    qsizetype size() const { return m_kept.size(); }

    // One kept answer as JSON, for a service that outlives its process; empty when none is kept.
    QJsonObject entry(const QString &key) const;
    // The ones not expired, oldest first.
    QList<QJsonObject> entries() const;
    // Keeps an entry read back; false, with what is wrong in *problem, for one that is damaged
    // (a field missing or of another type). An expired one is left out.
    bool restore(const QJsonObject &entry, QString *problem);
    // The oldest answer still kept, by the time of its write.
    std::optional<qint64> oldestMs() const;
    void clear();
    void setClock(const Clock *clock);
    const Clock &clock() const { return *m_clock; }

private:
    struct Kept {
        QByteArray fingerprint;
        TestService::Reply reply;
        qint64 atMs = 0;
    };
    static QByteArray fingerprintOf(const TestService::Request &request);
    bool expired(qint64 atMs) const;
    void insert(const QString &key, Kept kept);
    void prune();

    QHash<QString, Kept> m_kept;
    // Keys in the order they were kept, for dropping the expired ones without a scan; a key
    // kept again or forgotten leaves a stale place that is skipped.
    std::deque<std::pair<qint64, QString>> m_order;
    const Clock *m_clock;
};
