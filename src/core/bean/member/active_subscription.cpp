/*
 * Builds the plan that applies to a student in one of two ways: from a server reply, or from a
 * stored subscription and the current day. The reply path takes "active" and "state" separately as
 * sent, while the derived path computes the state first and takes the active flag from it.
 */
#include "core/bean/member/active_subscription.h"

#include "core/app/clock.h"
#include "core/bean/member/member_subscription.h"
#include "core/bean/member/subscription_values.h"
#include "core/json/json_read.h"

using namespace SubscriptionValues;

ActiveSubscription ActiveSubscription::fromJson(const QJsonObject &json)
{
    ActiveSubscription plan;
    plan.active = JsonRead::isTrue(json.value(u"active"));
    plan.state = toInt(json.value(u"state"));
    plan.subscriptionId = toInt(json.value(u"subscriptionId"));
    plan.periodType = toInt(json.value(u"periodType"));
    plan.startDate = dateString(json.value(u"startDate"));
    plan.endDate = dateString(json.value(u"endDate"));
    plan.price = toDouble(json.value(u"price"));
    plan.limitType = toInt(json.value(u"limitType"));
    plan.limitCount = toInt(json.value(u"limitCount"));
    plan.usedCount = toInt(json.value(u"usedCount"));
    plan.limitReached = JsonRead::isTrue(json.value(u"limitReached"));
    plan.paused = JsonRead::isTrue(json.value(u"paused"));
    plan.resumeDate = dateString(json.value(u"resumeDate"));
    // Read with their rules, so a malformed reply fails, but not kept.
    textOrAbsent(json, u"stateLabel");
    dateString(json.value(u"pauseStartDate"));
    dateString(json.value(u"pauseEndDate"));
    return plan;
}

// Sets no limitReached, paused or resumeDate, so these keep their defaults of false and nothing.
ActiveSubscription ActiveSubscription::fromSubscription(
    const MemberSubscription &plan, const Clock &clock)
{
    ActiveSubscription derived;
    derived.subscriptionId = plan.id;
    derived.periodType = plan.periodType;
    derived.startDate = plan.startDate;
    derived.endDate = plan.endDate;
    derived.price = plan.price;
    derived.limitType = plan.limitType;
    derived.limitCount = plan.limitCount;
    // A known 0 rather than an absent count, since a derived plan has no usage figure to copy.
    derived.usedCount = 0;
    // The state depends on the local calendar day. At 17:00 UTC on 1 May a clock in UTC+8 already
    // counts 2 May, so a plan can start or expire a day apart from the UTC date.
    derived.state = plan.stateOn(clock.now().toLocalTime().date());
    derived.active = derived.state == 1;
    return derived;
}
