#pragma once

#include <QJsonValue>

// Asks the client for the whole decoded reply body instead of the envelope's data.
struct RawData {
    static constexpr const char *typeName = "RawData";
    QJsonValue body;
};
