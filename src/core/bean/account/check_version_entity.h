#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The offer of a newer build.
struct CheckVersionEntity {
    static constexpr const char *typeName = "CheckVersionEntity";

    std::optional<qint64> id;
    // Build number of the offered version.
    std::optional<qint64> code;
    std::optional<QString> msg;
    std::optional<QString> src;
    // 1 when updating is forced.
    std::optional<qint64> isForce;
    std::optional<QString> channel;
    // Builds below it must update.
    std::optional<qint64> minSupport;

    static CheckVersionEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
