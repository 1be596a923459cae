#pragma once

#include "core/http/http_logging.h"
#include "core/json/json_convert.h"
#include "core/json/json_read.h"

#include <QJsonObject>

// The reply envelope {code, msg, data} with its data converted to T.
template <class T>
struct ApiResponse {
    std::optional<qint64> code;
    std::optional<QString> msg;
    std::optional<T> data;

    // The one reading of a reply's "code", wherever it is tested: an integer, or text that
    // is a decimal integer ("0"); anything else (0.5, "0.0", "ok") is no code at all.
    static std::optional<qint64> readCode(const QJsonValue &value)
    {
        if (JsonRead::isInteger(value))
            return value.toInteger();
        if (!value.isString())
            return std::nullopt;
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }

    // A list in "data" with an unreadable element raises JsonConvertError.
    static ApiResponse fromJson(const QJsonObject &json)
    {
        const JsonRead::RepeatedTimes repeatedTimes;
        ApiResponse response;
        response.code = readCode(json.value(QStringLiteral("code")));
        response.msg = JsonConvert::convert<QString>(json.value(QStringLiteral("msg")));
        qCInfo(lcHttp).noquote() << QStringLiteral("type:") + jsonTypeName<T>();
        const QJsonValue data = json.value(QStringLiteral("data"));
        if (data.isArray())
            response.data = JsonConvert::fromJsonAsT<T>(data);
        else if (!data.isNull() && !data.isUndefined())
            response.data = JsonConvert::convert<T>(data);
        return response;
    }
};
