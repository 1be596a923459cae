/*
 * Turns whatever went wrong in a server call into an ApiException with a code and a text for the
 * user. from sorts the thrown object, fromHttpFailure sorts by kind of failure, and from there an
 * error reply is read for the service's own code before its HTTP status, while other causes go to
 * fromTransportFailure. Failures without a code from the service or a status get -1. clone and
 * raise are overridden in each subclass, so a failure can be copied and thrown again through a
 * base pointer without losing its class.
 */
#include "core/http/api_exception.h"

#include "core/http/api_response.h"
#include "core/l10n/app_localizations.h"

#include <QJsonDocument>
#include <QJsonObject>

ApiException::ApiException(std::optional<qint64> code, std::optional<QString> msg,
                           std::optional<QJsonValue> data)
    : m_code(code), m_msg(std::move(msg)), m_data(std::move(data))
{
    // Built once here because what() is noexcept and returns a pointer, which must stay valid as
    // long as the exception does. Without a code and text it reads "ApiException(null, null)".
    m_what = (QStringLiteral("ApiException(")
              + (m_code ? QString::number(*m_code) : QStringLiteral("null")) + QStringLiteral(", ")
              + m_msg.value_or(QStringLiteral("null")) + QLatin1Char(')'))
                 .toUtf8();
}

bool ApiException::isAuthenticationFailure() const
{
    // An empty code equals none of these, so a failure without a code is not a session failure.
    return m_code == 10020 || m_code == 10021 || m_code == 401;
}

std::shared_ptr<ApiException> ApiException::clone() const
{
    // The copy takes the outcome-unknown and sent-without-token flags along.
    return std::make_shared<ApiException>(*this);
}

void ApiException::raise() const
{
    // throw copies by static type, so a subclass that did not override this would be cut down to
    // ApiException.
    throw *this;
}

std::shared_ptr<ApiException> BadRequestException::clone() const
{
    return std::make_shared<BadRequestException>(*this);
}

void BadRequestException::raise() const
{
    throw *this;
}

std::shared_ptr<ApiException> UnauthorisedException::clone() const
{
    return std::make_shared<UnauthorisedException>(*this);
}

void UnauthorisedException::raise() const
{
    throw *this;
}

QString ApiException::unknownException()
{
    return L()->errorUnknown();
}

std::shared_ptr<ApiException> ApiException::from(std::exception_ptr error)
{
    // Rethrowing is the way to learn the type behind an exception_ptr. A null pointer throws
    // nothing and ends, like an unknown type, in the -1 at the bottom.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const HttpFailure &failure) {
        return fromHttpFailure(failure);
    } catch (const ApiException &exception) {
        return exception.clone();
    } catch (...) {
    }
    return std::make_shared<ApiException>(-1, unknownException());
}

namespace {
template <class Exception>
std::shared_ptr<ApiException> make(qint64 code, const QString &msg)
{
    return std::make_shared<Exception>(code, msg);
}

std::shared_ptr<ApiException> fromStatus(int status, const QString &statusText)
{
    // The status itself becomes the code, so a 401 made here also passes isAuthenticationFailure.
    // A status not listed keeps the server's status text, or the unknown-error text if that is
    // empty.
    const auto texts = L();
    switch (status) {
    case 400: return make<BadRequestException>(status, texts->errorBadRequest());
    case 401: return make<UnauthorisedException>(status, texts->errorUnauthorized());
    case 403: return make<UnauthorisedException>(status, texts->errorForbidden());
    case 404: return make<UnauthorisedException>(status, texts->errorNotFound());
    case 405: return make<UnauthorisedException>(status, texts->errorMethodNotAllowed());
    case 413: return make<BadRequestException>(status, texts->noteMediaGatewayLimit());
    case 500: return make<UnauthorisedException>(status, texts->errorInternalServer());
    case 502: return make<UnauthorisedException>(status, texts->errorBadGateway());
    case 503: return make<UnauthorisedException>(status, texts->errorServiceUnavailable());
    case 505: return make<UnauthorisedException>(status, texts->errorHttpVersionNotSupported());
    default: break;
    }
    return make<ApiException>(status, statusText.isEmpty() ? texts->errorUnknown() : statusText);
}

std::shared_ptr<ApiException> fromErrorReply(const HttpFailure &failure)
{
    // Redirects are judged by status alone, before the body is looked at.
    switch (failure.status) {
    case 301: case 302: case 303: case 307: case 308:
        return make<BadRequestException>(failure.status, L()->errorApiRedirected());
    default: break;
    }
    const QJsonDocument document = QJsonDocument::fromJson(failure.body);
    if (!document.isObject())
        return make<ApiException>(-1, L()->errorUnknown());
    const QJsonObject body = document.object();
    const auto envelope = ApiResponse<QJsonValue>::fromJson(body);
    // A code of 0 under an error status says nothing about the failure: the status tells.
    if (envelope.code && *envelope.code != 0) {
        // A 500 whose body has code 10020 becomes an ApiException with 10020, not 500; with code 0
        // it goes on to fromStatus as 500. An absent "data" stays apart from an explicit null,
        // which is kept as a value.
        const QJsonValue data = body.value(QStringLiteral("data"));
        return std::make_shared<ApiException>(*envelope.code, envelope.msg,
                                              data.isUndefined() ? std::nullopt
                                                                 : std::optional<QJsonValue>(data));
    }
    return fromStatus(failure.status, failure.statusText);
}
} // namespace

std::shared_ptr<ApiException> ApiException::fromHttpFailure(const HttpFailure &failure)
{
    // An ApiException carried inside the failure wins over its kind, and the clone keeps its class
    // and flags.
    if (failure.carried)
        return failure.carried->clone();
    const auto texts = L();
    switch (failure.kind) {
    case HttpFailure::Kind::connectTimeout:
        return make<BadRequestException>(-1, texts->errorConnectTimeout());
    case HttpFailure::Kind::sendTimeout:
        return make<BadRequestException>(-1, texts->errorSendTimeout());
    case HttpFailure::Kind::receiveTimeout:
        return make<BadRequestException>(-1, texts->errorReceiveTimeout());
    case HttpFailure::Kind::cancelled:
        return make<BadRequestException>(-1, texts->errorRequestCanceled());
    case HttpFailure::Kind::badResponse:
        return fromErrorReply(failure);
    case HttpFailure::Kind::other:
        break;
    }
    return fromTransportFailure(failure.cause ? &*failure.cause : nullptr);
}

std::shared_ptr<ApiException> ApiException::fromTransportFailure(const TransportError *cause)
{
    // A kind other than "other", at any level looked at, means the server could not be reached; a
    // missing cause or one with no such kind gives the general network text.
    const TransportError *found = unwrapTransportError(cause);
    if (found && found->kind != TransportError::Kind::other)
        return make<BadRequestException>(-1, L()->errorWifiCannotReachServer());
    return make<ApiException>(-1, L()->commonNetworkError());
}

const TransportError *ApiException::unwrapTransportError(const TransportError *error)
{
    const TransportError *current = error;
    // Four looks cover the error itself and three wrapped ones. The bound also ends a longer
    // cycle, and the check below stops at an error that wraps itself.
    for (int looked = 0; looked < 4 && current; ++looked) {
        if (current->kind != TransportError::Kind::other)
            return current;
        if (current->message.get() == current)
            break;
        current = current->message.get();
    }
    return error;
}
