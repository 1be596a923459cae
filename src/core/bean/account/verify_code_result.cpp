/*
 * Extracts the identifier of a sent SMS code from the reply.
 */
#include "core/bean/account/verify_code_result.h"

#include "core/json/json_convert_error.h"
#include "core/json/json_read.h"

VerifyCodeResult VerifyCodeResult::fromMap(const QJsonObject &map)
{
    const QJsonValue requestId = map.value(QStringLiteral("requestId"));
    // No conversion is tried: a number such as 123 raises the error just as a missing key does.
    if (!requestId.isString())
        throw JsonConvertError(QStringLiteral("requestId is not a text: ")
                               + JsonRead::describe(requestId));
    return VerifyCodeResult{requestId.toString()};
}
