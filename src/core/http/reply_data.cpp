/*
 * Checks the kind of a reply's data before handing it on as a list, object or text. A mismatch
 * ends in fail, which logs what was expected and what came, then throws, so the readers return
 * only a value of the right kind.
 */
#include "core/http/reply_data.h"

#include "core/http/api_exception.h"
#include "core/http/api_response.h"
#include "core/http/http_logging.h"
#include "core/json/json_read.h"

void ReplyData::fail(const char *expected, const std::optional<QJsonValue> &data)
{
    qCWarning(lcHttp).noquote() << QStringLiteral("reply data is no %1: %2")
                                       .arg(QLatin1String(expected),
                                            data ? JsonRead::describe(*data) : QStringLiteral("missing"));
    throw ApiException(-1, ApiException::unknownException());
}

QJsonArray ReplyData::list(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isArray())
        fail("list", data);
    return data->toArray();
}

QJsonObject ReplyData::object(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isObject())
        fail("map", data);
    return data->toObject();
}

QString ReplyData::text(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isString())
        fail("text", data);
    return data->toString();
}

// An absent reply, a body that is no object and an unreadable code all leave the code empty. An
// empty optional is unequal to 0, so these fail just like a code of 5 would.
void ReplyData::requireSuccess(const std::optional<RawData> &reply)
{
    const QJsonValue body = reply ? reply->body : QJsonValue();
    const std::optional<qint64> code
        = body.isObject() ? ApiResponse<QJsonValue>::readCode(body.toObject().value(u"code")) : std::nullopt;
    if (code != 0) {
        qCWarning(lcHttp) << "reply without a success code";
        throw ApiException(-1, ApiException::unknownException());
    }
}
