/*
 * Sends one POST on a network manager of its own and sorts the result into a Reply. A call whose
 * ticket has a key first waits for unsettled writes on the same records. Once sent, its ticket is
 * settled as not sent, outcome unknown or answered, and a keyed write whose answer was lost is
 * handed to UnsettledWrites with its body. The caller reads the envelope, or asks message and
 * sessionEnded.
 */
#include "core/http/direct_client.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/api_address.h"
#include "core/http/http_logging.h"
#include "core/http/later_deleter.h"
#include "core/http/pending_replies.h"
#include "core/http/reply_failure.h"
#include "core/http/request_client.h"
#include "core/http/session_token.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_keys.h"
#include "core/http/write_records.h"
#include "core/json/json_read.h"
#include "core/service/storage_service.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {
// A test's shorter wait for the answer, from the request's last byte (0: none), and the path it
// is for (empty: every path).
int directClientAnswerLimitMs = 0;
QString directClientAnswerLimitPath;

QString directClientBarePath(QString path)
{
    // Lets "/a/b" and "a/b" count as the same path when the test limit is matched.
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}
} // namespace

void DirectClient::setTimeoutForTesting(int ms, const QString &onlyPath)
{
    // Both values stay in force for later calls until set again; 0 or less turns the limit off.
    directClientAnswerLimitMs = qMax(0, ms);
    directClientAnswerLimitPath = directClientBarePath(onlyPath);
}

std::optional<QString> DirectClient::Reply::message() const
{
    const QJsonValue msg = envelope.value(u"msg");
    if (!msg.isString() || msg.toString().isEmpty())
        return std::nullopt;
    return msg.toString();
}

std::optional<ApiException> DirectClient::Reply::sessionEnded() const
{
    // The code comes from the envelope of a refusal or from the HTTP status, depending on the
    // outcome. A refusal with 10020 or a status of 401 gives an exception; a status of 500, or an
    // outcome with no code, gives nothing.
    std::optional<qint64> code;
    if (outcome == Outcome::refused)
        code = ApiResponse<QJsonValue>::readCode(envelope.value(u"code"));
    else if (outcome == Outcome::status)
        code = httpStatus;
    ApiException failure(code, message());
    if (!code || !failure.isAuthenticationFailure())
        return std::nullopt;
    return failure;
}

QCoro::Task<DirectClient::Reply> DirectClient::post(QString path, std::optional<QJsonObject> body)
{
    // Taken before anything waits: the action the call was started for.
    const std::shared_ptr<WriteAction::State> action = WriteAction::current();
    Reply result;
    // The shared client's base address, so both always reach the same service.
    const QString base = RequestClient::instance().baseAddress();
    // Nothing has been stamped yet, so there is no ticket to settle. configured is asked again
    // just for the reason to log.
    if (base.isEmpty()) {
        qCCritical(lcHttp).noquote() << ApiAddress::configured().error;
        co_return result;
    }
    const StorageService *storage = locate<StorageService>();
    const QString token = storage ? storage->getString(FramePrefs::userToken) : QString();

    QNetworkRequest request(ApiAddress::join(base, path));
    // A redirect is not followed: it comes back with its 3xx status and ends as Outcome::status.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Signed out the header goes empty; a malformed token is never put on the wire.
    request.setRawHeader("token", SessionToken::isWellFormed(token) ? token.toLatin1() : QByteArray());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The same bytes are stamped, sent and, if the answer is lost, kept for the unsettled write.
    // Without a body they are empty, which changes how the end of sending is noticed below.
    const QByteArray bytes = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    const WriteKeys::Ticket ticket = WriteKeys::instance().stamp(request, "POST", bytes, action);
    const QStringList records = WriteRecords::of(path, body.value_or(QJsonObject()));
    if (!ticket.key.isEmpty()) {
        // Nothing is sent in this case. The reason is put into an envelope like the service's, so
        // message finds its text, and -1 is not a session code.
        if (const std::optional<ApiException> waited = co_await UnsettledWrites::instance().clearFor(records, ticket.key)) {
            result.outcome = Reply::Outcome::refused;
            result.envelope = {{QStringLiteral("code"), -1}, {QStringLiteral("msg"), waited->msg().value_or(QString())}};
            co_return result;
        }
    }

    // Declared before the reply, so the reply, which is a child of its manager, is released first.
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(
        new QNetworkAccessManager);
    PendingReplies::endWithApplication(network.get());
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(network->post(request, bytes));
    // Whether the whole request had left when the call failed: then it may have been applied.
    auto sentWhole = std::make_shared<bool>(false);
    QTimer limit;
    limit.setSingleShot(true);
    // abort finishes the reply with an error, which resumes the co_await below and leads into the
    // transport-failure branch.
    QObject::connect(&limit, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    limit.start(timeoutMs);
    // A test's wait for a frozen service counts once the request has left, so a machine slow to
    // send it still loses the answer, never the request.
    const bool limitedHere = directClientAnswerLimitPath.isEmpty() || directClientBarePath(path) == directClientAnswerLimitPath;
    // Null unless a test limit applies to this path; then the timer is started anew with the
    // shorter time once the request has left.
    const QPointer<QTimer> shortened = directClientAnswerLimitMs > 0 && limitedHere ? &limit : nullptr;
    const int shortenedMs = directClientAnswerLimitMs;
    // Holds its own share of the flag and a guarded pointer to the timer, so it does not depend on
    // this function's locals still existing.
    const auto left = [sentWhole, shortened, shortenedMs] {
        *sentWhole = true;
        if (shortened)
            shortened->start(shortenedMs);
    };
    // For a 40-byte body, 16 of 40 changes nothing and 40 of 40 marks the request as sent. The
    // test for more than 0 ignores a report of 0 of 0.
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(), [left](qint64 sent, qint64 total) {
        if (sent > 0 && sent == total)
            left();
    });
    // With no body there are no uploaded bytes to count, so requestSent marks the end instead.
    if (bytes.isEmpty())
        QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(), left);
    co_await reply.get();
    limit.stop();

    // The attribute is invalid when no response head arrived, and httpStatus is then 0.
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.httpStatus = statusValue.toInt();
    qCDebug(lcHttp).noquote() << QStringLiteral("POST (direct)") << path << result.httpStatus
                              << int(reply->error());
    // A broken connection keeps the status of its head; it is still no answer.
    const bool transportFailed = (reply->error() != QNetworkReply::NoError
                                  && reply->error() < QNetworkReply::ContentAccessDenied)
                                 || (reply->error() == QNetworkReply::NoError && ReplyFailure::cutShort(*reply));
    // readAll empties the reply, so it is read once and the bytes serve both readAnswer and the
    // JSON parser.
    const QByteArray answer = transportFailed ? QByteArray() : reply->readAll();
    // An answer of something in between may follow a write the service applied: only its own
    // word settles it.
    WriteVerdict verdict;
    bool notTheServices = false;
    if (!transportFailed && statusValue.isValid() && !ticket.key.isEmpty()) {
        verdict = WriteKeys::instance().readAnswer(ticket, *reply, answer);
        notTheServices = WriteKeys::endingOf(verdict) == WriteKeys::Ending::outcomeUnknown;
    }
    if (transportFailed || !statusValue.isValid() || notTheServices) {
        // A time-out after 10 of 40 bytes counts as not sent; after all 40 the write may have been
        // applied. An answer that is not the service's own also counts as lost, whatever the
        // upload reported.
        result.answerLost = *sentWhole || notTheServices;
        WriteKeys::instance().settle(ticket, result.answerLost ? WriteKeys::Ending::outcomeUnknown
                                                               : WriteKeys::Ending::notSent);
        // Without a key the loss is reported only through answerLost.
        if (result.answerLost && !ticket.key.isEmpty()) {
            UnsettledWrite lost = UnsettledWrite::lost(ticket, path, records);
            lost.body = bytes;
            lost.contentType = "application/json";
            lost.via = UnsettledWrite::Via::direct;
            UnsettledWrites::instance().add(std::move(lost));
        }
        co_return result;
    }
    WriteKeys::instance().settle(ticket, WriteKeys::Ending::answered);
    if (!ticket.key.isEmpty())
        UnsettledWrites::instance().answered(ticket.key, verdict);
    // Any other status, 204 included, ends here with an empty envelope, so message returns
    // nothing.
    if (result.httpStatus != 200) {
        result.outcome = Reply::Outcome::status;
        co_return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        co_return result;
    // Stored before the code is judged, so a refusal still carries its code and text for
    // sessionEnded and message.
    result.envelope = document.object();
    const QJsonValue code = result.envelope.value(u"code");
    result.outcome = JsonRead::isInteger(code) && code.toInteger() == 0 ? Reply::Outcome::success
                                                                         : Reply::Outcome::refused;
    co_return result;
}
