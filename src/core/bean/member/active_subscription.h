#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

class Clock;
class MemberSubscription;

// The plan that applies to a student on a day, as the server reports it or as derived here.
class ActiveSubscription {
public:
    // Raises JsonConvertError as MemberSubscription::fromJson does (for "stateLabel").
    static ActiveSubscription fromJson(const QJsonObject &json);
    // The plan as it stands today; a derived plan is never paused and never at its limit.
    static ActiveSubscription fromSubscription(const MemberSubscription &plan, const Clock &clock);

    bool active = false;
    std::optional<qint64> state; // 0 switched off, 1 active, 3 not started, 4 expired
    std::optional<qint64> subscriptionId;
    std::optional<qint64> periodType;
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    std::optional<double> price;
    std::optional<qint64> limitType;
    std::optional<qint64> limitCount;
    std::optional<qint64> usedCount;
    bool limitReached = false;
    bool paused = false;
    std::optional<QString> resumeDate;
};
