/*
 * Sends calls over one shared network manager and returns an Exchange holding a body or a failure.
 * send builds the request, has the interceptor add headers, stamps it with a write key where one
 * applies, awaits the reply and decides whether a keyed write was settled. One left open goes to
 * UnsettledWrites, and repeatWrite sends such a write again through the same send. The remaining
 * helpers decide on a replay with a new token, attach the failed token to a failure, and turn an
 * answer's bytes into checked JSON.
 */
#include "core/http/request_client.h"

#include "core/http/http_logging.h"
#include "core/http/pending_replies.h"
#include "core/http/reply_failure.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_keys.h"
#include "core/http/write_records.h"
#include "core/util/worker_thread.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
std::shared_ptr<ApiException> failureOf(HttpFailure failure)
{
    return ApiException::fromHttpFailure(failure);
}

HttpFailure kindOnly(HttpFailure::Kind kind)
{
    HttpFailure failure;
    failure.kind = kind;
    return failure;
}

// A path as the test service logs it: without leading slashes.
QString requestClientBarePath(QString path)
{
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}
} // namespace

const qsizetype RequestClient::offThreadBodyBytes = 256 * 1024;

RequestClient &RequestClient::instance()
{
    // Lives until the process ends; its network manager goes with the application object.
    static RequestClient *client = new RequestClient;
    return *client;
}

RequestClient::RequestClient()
    : m_network(new QNetworkAccessManager(QCoreApplication::instance()))
    , m_base(ApiAddress::configured())
{
    // A redirect is a captive network or a misconfiguration, reported to the user as such.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    PendingReplies::endWithApplication(m_network);
    // A bad address does not stop construction; while the address is empty, send fails each call
    // instead.
    if (!m_base.error.isEmpty())
        qCCritical(lcHttp).noquote() << m_base.error;
}

void RequestClient::setTimeoutsForTesting(RequestTimeouts::Limits limits, const QString &onlyPath)
{
    m_limits = limits;
    // Kept without leading slashes, as send strips them from the call's path before comparing, so
    // "/a/b" and "a/b" name the same call.
    m_limitsPath = requestClientBarePath(onlyPath);
}

// The failures found here are returned in the exchange, not thrown. The steps before the request
// leaves are ordered: cancellation and the interceptor's refusal come before the key is stamped,
// so a call stopped by either takes no ticket.
QCoro::Task<RequestClient::Exchange> RequestClient::send(Call call)
{
    Exchange exchange;
    if (m_base.address.isEmpty() || !m_network) {
        qCCritical(lcHttp).noquote() << m_base.error;
        exchange.failure = std::make_shared<ApiException>(-1, ApiException::unknownException());
        co_return exchange;
    }
    QNetworkRequest request(ApiAddress::join(m_base.address, call.path, call.options.queryParameters));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QByteArray body;
    const bool hasBody = call.options.data || call.options.jsonText;
    if (hasBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          call.contentType.isEmpty() ? QByteArrayLiteral("application/json; charset=utf-8")
                                                     : call.contentType);
        // Ready-made JSON text wins over data when both are given, and its bytes go out unchanged.
        body = call.options.jsonText ? *call.options.jsonText
                                     : QJsonDocument(*call.options.data).toJson(QJsonDocument::Compact);
    }
    // Must be set before the interceptor runs, which reads it to refuse a resend after the session
    // changed.
    if (!call.expectedReplayToken.isEmpty())
        request.setAttribute(HeadInterceptor::expectedReplayTokenAttribute, call.expectedReplayToken);

    if (call.options.cancelToken && call.options.cancelToken->isCancelled()) {
        exchange.failure = failureOf(kindOnly(HttpFailure::Kind::cancelled));
        co_return exchange;
    }
    if (auto refused = m_interceptor.onRequest(request)) {
        // The refusal travels inside a cancelled failure, so it takes the same conversion as a
        // network failure.
        HttpFailure failure = kindOnly(HttpFailure::Kind::cancelled);
        failure.carried = std::make_shared<ApiException>(*refused);
        exchange.failure = failureOf(failure);
        co_return exchange;
    }
    // Read back from the header, not from storage: this is what the request really carries, and
    // the stored token may change during the waits below.
    exchange.sentToken = QString::fromUtf8(request.rawHeader("token"));
    const WriteKeys::Ticket ticket = WriteKeys::instance().stamp(request, call.method, body, call.action);
    QStringList records;
    if (!ticket.key.isEmpty() && !call.settling) {
        records = WriteRecords::ofBytes(call.path, body);
        // This wait comes before the request and its timer start, so the elapsed time logged
        // leaves it out. An exception returned here ends the call with nothing sent. Settling
        // calls skip it, as they are themselves the repeat of an open write.
        const std::optional<ApiException> waited = co_await UnsettledWrites::instance().clearFor(records, ticket.key);
        if (waited) {
            exchange.failure = std::make_shared<ApiException>(*waited);
            co_return exchange;
        }
    }

    // Counts the call for as long as it lives. The destructor takes it off again on every way out,
    // also when the suspended coroutine is destroyed; a null pointer, used for settling calls,
    // counts nothing. Copying is barred because a copy would subtract twice.
    struct InFlight {
        int *count;
        explicit InFlight(int *counted) : count(counted) { if (count) ++*count; }
        ~InFlight() { if (count) --*count; }
        InFlight(const InFlight &) = delete;
        InFlight &operator=(const InFlight &) = delete;
    };
    const InFlight inFlight(call.settling ? nullptr : &m_tutorInFlight);
    // Once the limits are bound to one path, calls to other paths get the defaults. A receive
    // limit given with the call then overrides either.
    RequestTimeouts::Limits limits = m_limitsPath.isEmpty() || requestClientBarePath(call.path) == m_limitsPath
        ? m_limits : RequestTimeouts::Limits();
    if (call.options.receiveTimeoutMs)
        limits.receiveMs = *call.options.receiveTimeoutMs;
    QElapsedTimer elapsed;
    elapsed.start();
    // Without data no body goes out at all, so no content type is made up for it.
    QNetworkReply *reply = call.method == "GET" ? m_network->get(request)
                           : hasBody ? m_network->sendCustomRequest(request, call.method, body)
                                       : m_network->sendCustomRequest(request, call.method);
    const RequestTimeouts *watch = RequestTimeouts::watch(reply, limits, hasBody,
                                                               call.options.cancelToken.get());
    co_await reply;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    exchange.httpStatus = status;
    const QNetworkReply::NetworkError error = reply->error();
    qCDebug(lcHttp).noquote() << QString::fromLatin1(call.method) << call.path << status
                              << int(error) << elapsed.elapsed() << "ms";

    // This must come before the body is read: the test for a short body compares the bytes still
    // unread with the stated length. For a bad status it has already drained the body into the
    // failure, so the answer is taken from there.
    const auto failure = ReplyFailure::of(*reply, *watch);
    WriteKeys::Ending ending = WriteKeys::endingOf(failure ? &*failure : nullptr, *watch);
    const QByteArray answer = failure ? failure->body : reply->readAll();
    // An answer of something in between (a gateway's status, a sign-in page, an envelope naming
    // no key or another) may follow a write the service applied: only its own word settles it.
    bool notTheServices = false;
    // Getting an answer is not enough for a keyed write: the verdict read from it replaces the
    // first ending. A 200 whose verdict leaves the outcome unknown is therefore handled as a
    // failure further down.
    if (!ticket.key.isEmpty() && ending == WriteKeys::Ending::answered) {
        exchange.verdict = WriteKeys::instance().readAnswer(ticket, *reply, answer);
        ending = WriteKeys::endingOf(exchange.verdict);
        notTheServices = ending == WriteKeys::Ending::outcomeUnknown;
    }
    WriteKeys::instance().settle(ticket, ending);
    // A lost settling call is not recorded again here; its verdict goes back through repeatWrite.
    if (ending == WriteKeys::Ending::outcomeUnknown && !call.settling) {
        // Kept in encoded form, so that a "&" or "=" inside a value cannot be taken for a
        // separator when repeatWrite splits the query.
        const QString query = request.url().query(QUrl::FullyEncoded);
        UnsettledWrite lost = UnsettledWrite::lost(ticket, query.isEmpty() ? call.path : call.path + u'?' + query, records);
        lost.method = call.method;
        lost.body = body;
        lost.contentType = request.header(QNetworkRequest::ContentTypeHeader).toByteArray();
        UnsettledWrites::instance().add(std::move(lost));
    }
    if (notTheServices) {
        qCWarning(lcHttp).noquote() << call.path << "answered" << status << "by something other than the service";
        exchange.failure = std::make_shared<ApiException>(-1, ApiException::unknownException());
        exchange.failure->setOutcomeUnknown(true);
        exchange.body = answer;
    } else if (failure) {
        exchange.failure = failureOf(*failure);
        exchange.failure->setOutcomeUnknown(ending == WriteKeys::Ending::outcomeUnknown);
        exchange.body = answer;
    } else {
        // Set on success only, while httpStatus above is filled for failures too.
        exchange.status = status;
        exchange.body = answer;
    }
    if (!ticket.key.isEmpty() && ending == WriteKeys::Ending::answered && !call.settling)
        UnsettledWrites::instance().answered(ticket.key, exchange.verdict);
    reply->deleteLater();
    co_return exchange;
}

// Rebuilds the call from what send kept: the stored bytes as the body, the same content type and
// the same key, without a migration retry. A path "a/b?x=1&y=2" is split at the first "?" into
// "a/b" and the pairs x=1 and y=2.
QCoro::Task<WriteVerdict> RequestClient::repeatWrite(UnsettledWrite write)
{
    Call call{write.path.section(u'?', 0, 0), write.method, {}, {}};
    call.options.jsonText = write.body;
    call.options.allowLegacyMigrationRetry = false;
    const QString query = write.path.section(u'?', 1);
    // Only the first "=" divides a pair, so "k=a=b" gives the value "a=b". Name and value are
    // decoded after the split.
    for (const QString &pair : query.split(u'&', Qt::SkipEmptyParts))
        call.options.queryParameters.append({QUrl::fromPercentEncoding(pair.section(u'=', 0, 0).toUtf8()),
                                             QUrl::fromPercentEncoding(pair.section(u'=', 1).toUtf8())});
    call.contentType = write.contentType;
    call.settling = true;
    call.action = WriteAction::repeating(write.key).state();
    const Exchange exchange = co_await send(call);
    // Broken off, even after a head with its status, or answered by something in between: the
    // verdict of no answer, asked again later.
    co_return exchange.verdict;
}

// All four conditions must hold; a request sent without a token has no old token to offer the
// hook.
bool RequestClient::mayReplay(const Call &call, const ApiException &failure,
                              const QString &sentToken) const
{
    return call.options.allowLegacyMigrationRetry && failure.code() == 4203 && !sentToken.isEmpty()
           && m_legacyReplayHook;
}

QCoro::Task<RequestClient::ReplayAnswer>
RequestClient::askForReplay(QString sentToken, std::shared_ptr<ApiException> failure)
{
    // The original failure stands unless the hook throws, in which case the hook's own failure
    // takes its place.
    ReplayAnswer answer{std::nullopt, failure};
    // Copied: the hook may be replaced while it runs.
    const LegacyReplayHook hook = m_legacyReplayHook;
    std::exception_ptr raised;
    try {
        const auto replay = co_await hook(sentToken);
        // A replay is accepted only for the very token this request sent and with a new token that
        // is not empty; anything else leaves the answer without one.
        if (replay && replay->oldToken == sentToken && !replay->newToken.isEmpty())
            answer.replay = replay;
    } catch (...) {
        raised = std::current_exception();
    }
    if (raised)
        answer.failure = ApiException::from(raised);
    co_return answer;
}

// Records which session an authentication failure belongs to, so that the expired-session flow
// clears that token and not one stored later. Other failures, and those already carrying a token,
// pass through unchanged; one sent without a token is only marked.
std::shared_ptr<ApiException> RequestClient::withFailedToken(std::shared_ptr<ApiException> failure,
                                                             const QString &sentToken)
{
    if (!failure->isAuthenticationFailure()
        || dynamic_cast<const RequestAuthenticationException *>(failure.get()))
        return failure;
    if (sentToken.isEmpty()) {
        failure->setSentWithoutToken(true);
        return failure;
    }
    return std::make_shared<RequestAuthenticationException>(*failure, sentToken);
}

// Returns the whole decoded body, not just its data. Any status but 200 throws, even 204, and so
// does an object whose code can be read and is not 0. An object without a readable code is
// returned as it is.
QJsonValue RequestClient::checkedBody(int status, const QByteArray &bytes)
{
    if (status != 200)
        throw ApiException(status, ApiException::unknownException());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // A body that is not JSON stays its text, as the envelope test and RawData expect.
    QJsonValue body;
    if (parseError.error == QJsonParseError::NoError)
        body = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    else if (!bytes.isEmpty())
        body = QString::fromUtf8(bytes);
    if (!body.isObject())
        return body;

    const QJsonObject object = body.toObject();
    const std::optional<qint64> code
        = ApiResponse<QJsonValue>::readCode(object.value(QStringLiteral("code")));
    if (code && *code != 0) {
        const QJsonValue data = object.value(QStringLiteral("data"));
        throw ApiException(code, JsonRead::toText(object.value(QStringLiteral("msg"))),
                           data.isUndefined() ? std::nullopt : std::optional<QJsonValue>(data));
    }
    return body;
}

// Does the same check on a worker thread, which keeps the parsing of a large answer off the
// calling thread.
QCoro::Task<QJsonValue> RequestClient::checkedBodyOffThread(int status, QByteArray body)
{
    // The bytes are a copy of the answer's: the reply has gone by now, and its caller may go
    // meanwhile, which its own guard after the call sees.
    auto checking = WorkerThread::run([status, body = std::move(body)] {
        WorkerThread::noteRead("answer");
        return checkedBody(status, body);
    });
    co_return co_await std::move(checking);
}
