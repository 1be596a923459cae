/*
 * Fills a subscription plan from a server object and tells on which side of its bounds a given day
 * falls. Dates are stored as texts and parsed again at each stateOn call; a bound that is absent
 * or cannot be parsed sets no limit on its side.
 */
#include "core/bean/member/member_subscription.h"

#include "core/bean/member/subscription_values.h"

using namespace SubscriptionValues;

MemberSubscription MemberSubscription::fromJson(const QJsonObject &json)
{
    MemberSubscription plan;
    plan.id = toInt(json.value(u"id"));
    plan.memberId = toInt(json.value(u"memberId"));
    plan.memberName = textOrAbsent(json, u"memberName");
    plan.periodType = toInt(json.value(u"periodType"));
    plan.startDate = dateString(json.value(u"startDate"));
    plan.endDate = dateString(json.value(u"endDate"));
    plan.price = toDouble(json.value(u"price"));
    plan.limitType = toInt(json.value(u"limitType"));
    plan.limitCount = toInt(json.value(u"limitCount"));
    plan.status = toInt(json.value(u"status"));
    plan.createTime = toInt(json.value(u"createTime"));
    textOrAbsent(json, u"remark"); // checked, not kept
    plan.usedTotal = toInt(json.value(u"usedTotal"));
    return plan;
}

qint64 MemberSubscription::stateOn(QDate today) const
{
    // Checked before the dates, so a plan switched off gives 0 even when it has also expired. An
    // absent status is not equal to 0 and goes on to the dates.
    if (status == 0)
        return 0;
    const std::optional<QDate> start = parseDay(startDate);
    const std::optional<QDate> end = parseDay(endDate);
    if (start && today < *start)
        return 3;
    // With an end of 2024-05-31, 31 May still gives 1 and 1 June gives 4.
    if (end && today > *end)
        return 4;
    return 1;
}
