#pragma once

#include <QByteArray>
#include <QJsonValue>

// Asks the client for the whole decoded reply body instead of the envelope's data, with the
// reply's bytes for a reader that needs the server's key order.
struct RawData {
    static constexpr const char *typeName = "RawData";
    QJsonValue body;
    QByteArray bytes;
};
