#pragma once

#include "core/http/write_action.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <optional>

class HttpFailure;
class QNetworkReply;
class QNetworkRequest;
class RequestTimeouts;
struct WriteVerdict;

// The Idempotency-Key every write carries, so that the service applies it once however often
// it arrives. A key belongs to one action of the tutor, never to a content: each write gets a
// new key unless it is started by a WriteAction that sent the same content before and has no
// answer for it yet (its retry), or by the app's own asking while it settles a lost answer.
// The network layer's own resend repeats the request, so its key too.
class WriteKeys {
public:
    static constexpr char headerName[] = "Idempotency-Key";

    static WriteKeys &instance();

    // One write on its way: its key (empty for a read) and what it is known by.
    struct Ticket {
        QByteArray key;
        QByteArray fingerprint;
        std::weak_ptr<WriteAction::State> action;
        // Its key was made for it: not a retry, nor the app's own asking.
        bool fresh = false;
    };
    // Sets the key of a write on the request (a read, GET or one of ReadPaths, gets none).
    // content stands for the body: its bytes, or for a form with parts, whatever tells one
    // form from another.
    // action is the one the write was started for.
    Ticket stamp(QNetworkRequest &request, QByteArrayView method, QByteArrayView content,
                 const std::shared_ptr<WriteAction::State> &action = WriteAction::current());

    enum class Ending {
        answered, // an HTTP answer read whole (for a write, the service's own word on it)
        outcomeUnknown, // left whole, no answer came: it may have been applied
        notSent, // ended before it had left whole
    };
    void settle(const Ticket &ticket, Ending ending);
    // How a shared-client call ended, from its failure (null: answered; a write's answer is then
    // read by readAnswer).
    static Ending endingOf(const HttpFailure *failure, const RequestTimeouts &watch);

    // The one reading of an answer received whole (any status) to a write: the verdict, and
    // whether the service honours keys. One that does names the key in its answers' header;
    // that it does not is learnt only from a write's first answer that is the service's
    // envelope with no key header at all (never from an answer naming another key, nor from a
    // retry or the app's asking), and once a key was named, an answer without one does not
    // unlearn it. Nothing for a read.
    WriteVerdict readAnswer(const Ticket &ticket, const QNetworkReply &reply, const QByteArray &body);
    // How a write whose answer was read whole ended: answered only by the service's own word,
    // else its outcome is unknown and its key stays.
    static Ending endingOf(const WriteVerdict &verdict);
    // Nothing until a keyed write was answered, now or before (kept in the preferences for the
    // service's address).
    std::optional<bool> serviceHonoursKeys() const;
    // Tests: what the app knows, not stored.
    void setServiceHonoursKeys(std::optional<bool> honours) { m_honours = honours; }

    // The key as the header carries it: a quoted string.
    static QByteArray headerValue(const QByteArray &key);
    // The key a header value names, its quotes taken off.
    static QByteArray keyOfHeader(QByteArray value);

private:
    WriteKeys() = default;

    std::optional<bool> m_honours;
};
