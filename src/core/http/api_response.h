#pragma once

#include "core/http/http_logging.h"
#include "core/json/json_convert.h"

#include <QJsonObject>

// The reply envelope {code, msg, data} with its data converted to T.
template <class T>
struct ApiResponse {
    std::optional<qint64> code;
    std::optional<QString> msg;
    std::optional<T> data;

    // A list in "data" with an unreadable element raises JsonConvertError.
    static ApiResponse fromJson(const QJsonObject &json)
    {
        ApiResponse response;
        response.code = JsonConvert::convert<qint64>(json.value(QStringLiteral("code")));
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
