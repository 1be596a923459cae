#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <optional>

// One subscription plan of a student as the server lists it. Dates are "yyyy-MM-dd" texts.
class MemberSubscription {
public:
    // Raises JsonConvertError when "memberName" or "remark" is neither text nor absent, or a
    // date in milliseconds is beyond any date; every other unusable value is left absent.
    static MemberSubscription fromJson(const QJsonObject &json);

    // 0 switched off, 1 active, 3 not started, 4 expired on the local day `today`; both bounds
    // count whole days and include the day itself.
    qint64 stateOn(QDate today) const;

    std::optional<qint64> id;
    std::optional<qint64> memberId;
    std::optional<QString> memberName;
    std::optional<qint64> periodType; // 1 month, 2 quarter, 3 half year, 4 year, 9 custom
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    std::optional<double> price;
    std::optional<qint64> limitType; // none or 0 no limit, 1 per day, 2 per week, 3 per month
    std::optional<qint64> limitCount;
    std::optional<qint64> status; // 0 switched off; anything else or nothing is on
    std::optional<qint64> createTime;
    std::optional<qint64> usedTotal;
};
