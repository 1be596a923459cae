#pragma once

#include <QString>
#include <optional>

// The name of a subscription's period type, in the current language.
class SubscriptionPeriod {
public:
    static QString label(std::optional<qint64> periodType);
};
