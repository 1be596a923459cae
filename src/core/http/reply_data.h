#pragma once

#include "core/http/raw_data.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The one reading of what a reply's "data" must be. Data that is missing, null or of another
// kind is no answer: it fails the call with the usual message, never an empty value. An empty
// list given as [] stays a list.
class ReplyData {
public:
    static QJsonArray list(const std::optional<QJsonValue> &data);
    static QJsonObject object(const std::optional<QJsonValue> &data);
    // A text (what it may hold is the caller's to judge).
    static QString text(const std::optional<QJsonValue> &data);
    // A whole reply taken as RawData succeeded only as an envelope whose code is 0.
    static void requireSuccess(const std::optional<RawData> &reply);

private:
    [[noreturn]] static void fail(const char *expected, const std::optional<QJsonValue> &data);
};
