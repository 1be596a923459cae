#include "core/http/request_client.h"

#include "core/http/http_logging.h"
#include "core/http/pending_replies.h"
#include "core/http/reply_failure.h"
#include "core/http/write_keys.h"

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
} // namespace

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
    if (!m_base.error.isEmpty())
        qCCritical(lcHttp).noquote() << m_base.error;
}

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
                          QByteArrayLiteral("application/json; charset=utf-8"));
        body = call.options.jsonText ? *call.options.jsonText
                                     : QJsonDocument(*call.options.data).toJson(QJsonDocument::Compact);
    }
    if (!call.expectedReplayToken.isEmpty())
        request.setAttribute(HeadInterceptor::expectedReplayTokenAttribute, call.expectedReplayToken);

    if (call.options.cancelToken && call.options.cancelToken->isCancelled()) {
        exchange.failure = failureOf(kindOnly(HttpFailure::Kind::cancelled));
        co_return exchange;
    }
    if (auto refused = m_interceptor.onRequest(request)) {
        HttpFailure failure = kindOnly(HttpFailure::Kind::cancelled);
        failure.carried = std::make_shared<ApiException>(*refused);
        exchange.failure = failureOf(failure);
        co_return exchange;
    }
    exchange.sentToken = QString::fromUtf8(request.rawHeader("token"));
    const WriteKeys::Ticket ticket = WriteKeys::instance().stamp(request, call.method, body);

    RequestTimeouts::Limits limits = m_limits;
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
    const QNetworkReply::NetworkError error = reply->error();
    qCDebug(lcHttp).noquote() << QString::fromLatin1(call.method) << call.path << status
                              << int(error) << elapsed.elapsed() << "ms";

    const auto failure = ReplyFailure::of(*reply, *watch);
    const WriteKeys::Ending ending = WriteKeys::endingOf(failure ? &*failure : nullptr, *watch);
    WriteKeys::instance().settle(ticket, ending);
    if (failure) {
        exchange.failure = failureOf(*failure);
        exchange.failure->setOutcomeUnknown(ending == WriteKeys::Ending::outcomeUnknown);
    } else {
        exchange.status = status;
        exchange.body = reply->readAll();
    }
    reply->deleteLater();
    co_return exchange;
}

bool RequestClient::mayReplay(const Call &call, const ApiException &failure,
                              const QString &sentToken) const
{
    return call.options.allowLegacyMigrationRetry && failure.code() == 4203 && !sentToken.isEmpty()
           && m_legacyReplayHook;
}

QCoro::Task<RequestClient::ReplayAnswer>
RequestClient::askForReplay(QString sentToken, std::shared_ptr<ApiException> failure)
{
    ReplayAnswer answer{std::nullopt, failure};
    // Copied: the hook may be replaced while it runs.
    const LegacyReplayHook hook = m_legacyReplayHook;
    std::exception_ptr raised;
    try {
        const auto replay = co_await hook(sentToken);
        if (replay && replay->oldToken == sentToken && !replay->newToken.isEmpty())
            answer.replay = replay;
    } catch (...) {
        raised = std::current_exception();
    }
    if (raised)
        answer.failure = ApiException::from(raised);
    co_return answer;
}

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

QJsonValue RequestClient::checkedBody(const Exchange &exchange)
{
    if (exchange.status != 200)
        throw ApiException(exchange.status, ApiException::unknownException());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(exchange.body, &parseError);
    // A body that is not JSON stays its text, as the envelope test and RawData expect.
    QJsonValue body;
    if (parseError.error == QJsonParseError::NoError)
        body = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    else if (!exchange.body.isEmpty())
        body = QString::fromUtf8(exchange.body);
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
