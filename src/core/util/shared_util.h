#pragma once

#include <QString>
#include <optional>

// Reads and writes of the preference file made before, or outside, the store service.
class SharedUtil {
public:
    static SharedUtil &instance();

    bool getBoolean(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    bool saveBoolean(const QString &key, bool value);

private:
    SharedUtil() = default;
};
