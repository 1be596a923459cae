/*
 * Reads and changes a student's subscription plans. For display it asks for the active plan first
 * and falls back to the full list, which is ranked here by state and then by date, and the chosen
 * entry is converted to the same type the first answer has. The changing calls each build a body,
 * post it and reduce the reply to a yes or no. Nothing is cached, so a change shows only after
 * another read.
 */
#include "core/service/member_subscription_api.h"

#include "core/app/clock.h"
#include "core/bean/member/subscription_values.h"
#include "core/http/request_client.h"
#include "core/util/subscription_dates.h"

#include <QJsonArray>
#include <algorithm>

namespace {
// Active first, then not started, expired, switched off.
int memberSubscriptionPriority(const MemberSubscription &plan, const QDate &today)
{
    // The state codes do not run in display order, so they are mapped to ranks where the lowest
    // wins: 1 gives 0, 3 gives 1, 4 gives 2, and a code not named here comes last.
    switch (plan.stateOn(today)) {
    case 1:
        return 0;
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return 3;
    }
}

qint64 memberSubscriptionSortMillis(const MemberSubscription &plan)
{
    // An end day that is missing or cannot be parsed gives way to the start day, then to the
    // creation time, then to 0, which sorts behind later times. Days count from local midnight, so
    // they compare with creation times in milliseconds.
    std::optional<QDate> day = SubscriptionValues::parseDay(plan.endDate);
    if (!day)
        day = SubscriptionValues::parseDay(plan.startDate);
    if (day)
        return QDateTime(*day, QTime(0, 0)).toMSecsSinceEpoch();
    return plan.createTime.value_or(0);
}

bool memberSubscriptionHasData(const std::optional<QJsonValue> &reply)
{
    return reply && !reply->isNull() && !reply->isUndefined();
}
} // namespace

std::optional<MemberSubscription> MemberSubscriptionApi::latest(const QList<MemberSubscription> &plans,
                                                               const QDate &today)
{
    QList<MemberSubscription> kept;
    for (const MemberSubscription &plan : plans)
        if (plan.id)
            kept.append(plan);
    if (kept.isEmpty())
        return std::nullopt;
    // Stable, so plans equal in rank and time keep the server's order. The state decides before
    // the date: an active plan ending on 31 May comes before an expired or a not yet started one
    // with a later day.
    std::stable_sort(kept.begin(), kept.end(), [&today](const MemberSubscription &a, const MemberSubscription &b) {
        const int left = memberSubscriptionPriority(a, today);
        const int right = memberSubscriptionPriority(b, today);
        if (left != right)
            return left < right;
        return memberSubscriptionSortMillis(a) > memberSubscriptionSortMillis(b);
    });
    return kept.constFirst();
}

QCoro::Task<std::optional<ActiveSubscription>> MemberSubscriptionApi::displayed(QString memberId, QDate today)
{
    RequestClient::GetOptions active;
    active.queryParameters = {{QStringLiteral("memberId"), memberId}};
    // The empty handler keeps a failure here from ending the call: the reply is then empty and the
    // list below is asked.
    active.onError = [](const ApiException &) {};
    QString path = activePath;
    const std::optional<QJsonObject> reply =
        co_await RequestClient::instance().get<QJsonObject>(std::move(path), std::move(active));
    if (reply) {
        ActiveSubscription plan = ActiveSubscription::fromJson(*reply);
        if (plan.subscriptionId)
            co_return plan;
    }
    RequestClient::GetOptions list;
    list.queryParameters = {{QStringLiteral("memberId"), memberId}};
    list.onError = [](const ApiException &) {};
    QString listAt = listPath;
    const std::optional<QJsonValue> listed =
        co_await RequestClient::instance().get<QJsonValue>(std::move(listAt), std::move(list));
    if (!listed || !listed->isArray())
        co_return std::nullopt;
    QList<MemberSubscription> plans;
    for (const QJsonValue &item : listed->toArray())
        if (item.isObject())
            plans.append(MemberSubscription::fromJson(item.toObject()));
    // The same day ranks the plans here and sets the clock below, so the choice and the state
    // shown cannot fall on different sides of midnight.
    const std::optional<MemberSubscription> chosen = latest(plans, today);
    if (!chosen)
        co_return std::nullopt;
    // The listed plan's state as of today's midnight.
    co_return ActiveSubscription::fromSubscription(*chosen, FixedClock(QDateTime(today, QTime(0, 0)).toMSecsSinceEpoch()));
}

QCoro::Task<bool> MemberSubscriptionApi::save(QString memberId, PlanForm form)
{
    // An unset remark is sent as null, whereas an unset price or id is left out of the body
    // altogether.
    QJsonObject body{{QStringLiteral("memberId"), memberId},
                     {QStringLiteral("periodType"), form.periodType},
                     {QStringLiteral("startDate"), SubscriptionDates::ymd(form.start)},
                     {QStringLiteral("endDate"), SubscriptionDates::ymd(form.end)},
                     {QStringLiteral("limitType"), form.limitType},
                     {QStringLiteral("limitCount"), form.limitCount},
                     {QStringLiteral("remark"), form.remark ? QJsonValue(*form.remark) : QJsonValue()}};
    if (form.price)
        body.insert(QStringLiteral("price"), *form.price);
    if (form.id)
        body.insert(QStringLiteral("id"), *form.id);
    RequestClient::PostOptions options;
    options.data = std::move(body);
    QString path = form.id ? updatePath : addPath;
    const std::optional<QJsonValue> reply = co_await RequestClient::instance().post(std::move(path), std::move(options));
    // An update that did not raise is a success whatever it replied; a new plan must bring data
    // back, so a null reply gives false.
    co_return form.id || memberSubscriptionHasData(reply);
}

QCoro::Task<bool> MemberSubscriptionApi::pause(qint64 subscriptionId, QDate start, QDate end,
                                               std::optional<QString> remark)
{
    RequestClient::PostOptions options;
    options.data = QJsonObject{{QStringLiteral("subscriptionId"), subscriptionId},
                               {QStringLiteral("startDate"), SubscriptionDates::ymd(start)},
                               {QStringLiteral("endDate"), SubscriptionDates::ymd(end)},
                               {QStringLiteral("remark"), remark ? QJsonValue(*remark) : QJsonValue()}};
    QString path = pausePath;
    const std::optional<QJsonValue> reply = co_await RequestClient::instance().post(std::move(path), std::move(options));
    co_return memberSubscriptionHasData(reply);
}

QCoro::Task<bool> MemberSubscriptionApi::resume(qint64 subscriptionId)
{
    RequestClient::PostOptions options;
    options.data = QJsonObject{{QStringLiteral("subscriptionId"), subscriptionId}};
    QString path = resumePath;
    const std::optional<QJsonValue> reply = co_await RequestClient::instance().post(std::move(path), std::move(options));
    co_return memberSubscriptionHasData(reply);
}
