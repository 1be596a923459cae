#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

class Clock;
class HttpFailure;
class QNetworkRequest;
class RequestTimeouts;

// The Idempotency-Key every write carries, so that the service applies it once however often
// it arrives. Each write gets a new key, except one sent again (same method, address and
// content) within a day after an earlier one's answer was lost: that one may have been
// applied, so it goes with the same key. A definite answer ends that; so does signing out.
class WriteKeys {
public:
    static constexpr char headerName[] = "Idempotency-Key";
    static constexpr qint64 pinLifetimeMs = 24LL * 60 * 60 * 1000;

    static WriteKeys &instance();

    // One write on its way: its key (empty for a read) and what it is known by.
    struct Ticket {
        QByteArray key;
        QByteArray fingerprint;
    };
    // Sets the key of a write on the request (a read, GET or one of ReadPaths, gets none).
    // content stands for the body:
    // its bytes, or for a form with parts, whatever tells one form from another.
    Ticket stamp(QNetworkRequest &request, QByteArrayView method, QByteArrayView content);

    enum class Ending {
        answered, // any HTTP answer read whole
        outcomeUnknown, // left whole, no answer came: it may have been applied
        notSent, // ended before it had left whole
    };
    void settle(const Ticket &ticket, Ending ending);
    // How a shared-client call ended, from its failure (null: answered).
    static Ending endingOf(const HttpFailure *failure, const RequestTimeouts &watch);

    // The key as the header carries it: a quoted string.
    static QByteArray headerValue(const QByteArray &key);
    // Forgets every pinned key (signing out).
    void clear() { m_pinned.clear(); }
    qsizetype pinnedCount() const { return m_pinned.size(); }
    void setClockForTesting(const Clock *clock);

private:
    WriteKeys();
    qint64 nowMs() const;

    struct Pinned {
        QByteArray key;
        qint64 atMs = 0;
    };
    QHash<QByteArray, Pinned> m_pinned;
    const Clock *m_clock = nullptr;
};
