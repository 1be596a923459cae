/*
 * Gives each write a key and follows it to its end. stamp() takes the key from the action, or
 * makes one, and returns a Ticket; readAnswer() judges an answer with that ticket and learns
 * whether the service honours keys; endingOf() turns a verdict or a failure into an Ending, and
 * settle() uses it to drop or keep the key in the action's state. That state is shared with the
 * WriteAction, which is how a retry finds the same key again.
 */
#include "core/http/write_keys.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/http_failure.h"
#include "core/http/request_client.h"
#include "core/service/storage_service.h"
#include "core/http/read_paths.h"
#include "core/http/request_timeouts.h"
#include "core/http/unsettled_write.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

WriteKeys &WriteKeys::instance()
{
    // Never deleted, so it can still be used while other statics are being destroyed at exit.
    static WriteKeys *keys = new WriteKeys;
    return *keys;
}

QByteArray WriteKeys::headerValue(const QByteArray &key)
{
    return '"' + key + '"';
}

QByteArray WriteKeys::keyOfHeader(QByteArray value)
{
    value = value.trimmed();
    // A lone quote is both the start and the end of the value, hence the size check.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

WriteKeys::Ticket WriteKeys::stamp(QNetworkRequest &request, QByteArrayView method, QByteArrayView content,
                                   const std::shared_ptr<WriteAction::State> &action)
{
    // The empty key of this ticket is what makes settle() and readAnswer() pass over a read.
    if (method == "GET" || method == "HEAD" || ReadPaths::contains(request.url()))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(method);
    // The separators keep method, address and content apart, so that moving characters from one to
    // the next changes the fingerprint.
    hash.addData("\n");
    hash.addData(request.url().toEncoded());
    hash.addData("\n");
    hash.addData(content);
    Ticket ticket{{}, hash.result(), {}, false};

    if (action && !action->fixedKey.isEmpty()) {
        // The ticket's action stays unset here, so settle() leaves the action's keys alone.
        ticket.key = action->fixedKey;
    } else if (action) {
        ticket.action = action;
        // Empty when this content has no unanswered write, which leads to a new key below.
        ticket.key = action->keys.value(ticket.fingerprint);
    }
    if (ticket.key.isEmpty()) {
        ticket.key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        ticket.fresh = true;
    }
    // Recorded before any answer, so the same content started again meanwhile shares the key.
    if (action && action->fixedKey.isEmpty())
        action->keys.insert(ticket.fingerprint, ticket.key);
    request.setRawHeader(headerName, headerValue(ticket.key));
    return ticket;
}

// The ticket holds its action weakly, so an action may end before its answer comes. The key is
// compared before removal because a reset() may have let a newer write record another key for the
// same content, which a late answer must not erase.
void WriteKeys::settle(const Ticket &ticket, Ending ending)
{
    const std::shared_ptr<WriteAction::State> action = ticket.action.lock();
    if (ticket.key.isEmpty() || !action)
        return;
    // A write that never left whole, or whose answer was lost, is repeated by its action's
    // retry under the same key; one answered is done, and its content again is a new write.
    if (ending == Ending::answered && action->keys.value(ticket.fingerprint) == ticket.key)
        action->keys.remove(ticket.fingerprint);
}

namespace {
QString writeKeysServiceAddress()
{
    return RequestClient::instance().baseAddress();
}
} // namespace

std::optional<bool> WriteKeys::serviceHonoursKeys() const
{
    if (m_honours)
        return m_honours;
    const StorageService *storage = locate<StorageService>();
    const QString stored = storage ? storage->getString(FramePrefs::serviceHonoursWriteKeys) : QString();
    // Stored as the address, a line break, then 1 or 0; a value kept for another address counts as
    // unknown.
    if (stored.section(u'\n', 0, 0) != writeKeysServiceAddress() || stored.isEmpty())
        return std::nullopt;
    return stored.section(u'\n', 1) == u"1";
}

WriteVerdict WriteKeys::readAnswer(const Ticket &ticket, const QNetworkReply &reply, const QByteArray &body)
{
    if (ticket.key.isEmpty())
        return {};
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool keyHeader = reply.hasRawHeader(headerName);
    const QByteArray answerKey = keyOfHeader(reply.rawHeader(headerName));
    const std::optional<bool> known = serviceHonoursKeys();
    std::optional<bool> learnt;
    if (WriteVerdict::isEnvelope(body)) {
        if (answerKey == ticket.key)
            learnt = true;
        else if (!keyHeader && ticket.fresh && status == 200 && known != true)
            learnt = false;
    }
    if (learnt) {
        m_honours = learnt;
        // Written only when it differs from what was known, not at every answer.
        if (StorageService *storage = locate<StorageService>(); storage && known != learnt)
            storage->setString(FramePrefs::serviceHonoursWriteKeys,
                               writeKeysServiceAddress() + u'\n' + (*learnt ? u'1' : u'0'));
    }
    // Not yet known either way: only an answer naming this key is the service's.
    return WriteVerdict::of(status, body, ticket.key, answerKey, learnt.value_or(known.value_or(true)));
}

WriteKeys::Ending WriteKeys::endingOf(const WriteVerdict &verdict)
{
    return verdict.serviceWord ? Ending::answered : Ending::outcomeUnknown;
}

WriteKeys::Ending WriteKeys::endingOf(const HttpFailure *failure, const RequestTimeouts &watch)
{
    if (!failure || failure->kind == HttpFailure::Kind::badResponse)
        return Ending::answered;
    // These failures can come after the service got the request, so the outcome is in doubt only
    // if it left whole; other kinds count as not sent.
    const bool answerLost = failure->kind == HttpFailure::Kind::receiveTimeout
                            || failure->kind == HttpFailure::Kind::other;
    return answerLost && watch.requestSentWhole() ? Ending::outcomeUnknown : Ending::notSent;
}
