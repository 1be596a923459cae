#pragma once

#include <QString>
#include <optional>

// Texts of a subscription's lesson limit, in the current language.
class SubscriptionLimit {
public:
    // "日", "周", "月" for limit types 1, 2, 3; empty for anything else.
    static QString unit(std::optional<qint64> limitType);
    // "每周最多3次" and the like; "不限次数" for no limit or an unknown type.
    static QString desc(std::optional<qint64> limitType, std::optional<qint64> limitCount);
};
