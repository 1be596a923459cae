#include "practice_figures.h"

#include "fake_lesson_api.h"
#include "fake_member_api.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>

namespace {
// What an hour of a student's lessons is worth: the price of the hours bought, averaged.
QHash<QString, double> figuresHourPrices(const QList<FakeMemberApi::Payment> &payments)
{
    QHash<QString, std::pair<double, double>> paid; // price, hours
    for (const FakeMemberApi::Payment &payment : payments) {
        if (payment.lessonHour.value_or(0) <= 0 || !payment.price)
            continue;
        paid[payment.memberId].first += *payment.price;
        paid[payment.memberId].second += *payment.lessonHour;
    }
    QHash<QString, double> prices;
    for (auto it = paid.cbegin(); it != paid.cend(); ++it)
        prices.insert(it.key(), it->first / it->second);
    return prices;
}
} // namespace

void PracticeFigures::update(const FakeLessonApi &timetable, const FakeMemberApi &members, FakePracticeApi::Data &figures)
{
    const QList<FakeMemberApi::Payment> payments = members.payments();
    const QHash<QString, double> prices = figuresHourPrices(payments);
    QJsonArray attendances;
    QJsonArray roster;
    for (const QJsonObject &schedule : timetable.schedules()) {
        for (const QJsonObject &lesson : timetable.lessonsIn(schedule.value(u"id").toString())) {
            // Only a finished lesson's students count; the others are its roster.
            const bool finished = lesson.value(u"states").toInt() == 1;
            const QString lessonId = lesson.value(u"id").toString();
            for (const QJsonObject &state : timetable.memberStates(lessonId)) {
                const bool signedIn = state.value(u"state").toVariant().toBool();
                const bool byPlan = state.value(u"billingType").toInt() == 1;
                const double hours = state.value(u"reduceHour").toDouble();
                const QString memberId = state.value(u"memberId").toString();
                QJsonObject row{{QStringLiteral("time"), lesson.value(u"startTime").toInteger()},
                                {QStringLiteral("memberId"), memberId},
                                {QStringLiteral("memberName"), state.value(u"name").toString()},
                                {QStringLiteral("reduceHour"), hours},
                                {QStringLiteral("state"), signedIn ? 1 : 0},
                                {QStringLiteral("billingType"), byPlan ? 1 : 0},
                                {QStringLiteral("amount"), signedIn && !byPlan ? hours * prices.value(memberId) : 0.0},
                                {QStringLiteral("lessonId"), lessonId},
                                {QStringLiteral("title"), lesson.value(u"title").toString()}};
                if (const QString reason = state.value(u"reason").toString(); !reason.isEmpty())
                    row.insert(QStringLiteral("reason"), reason);
                if (byPlan)
                    row.insert(QStringLiteral("subscriptionId"), state.value(u"subscriptionId"));
                (finished ? attendances : roster).append(row);
            }
        }
    }
    figures.attendances = attendances;
    figures.roster = roster;

    QHash<QString, QString> names;
    for (const FakeMemberApi::Student &student : members.students())
        names.insert(student.id, student.name);
    QJsonArray paid;
    for (const FakeMemberApi::Payment &payment : payments) {
        const QDateTime time = QDateTime::fromString(payment.createDate, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        paid.append(QJsonObject{{QStringLiteral("time"), time.toMSecsSinceEpoch()},
                                {QStringLiteral("price"), payment.price.value_or(0)},
                                {QStringLiteral("lessonHour"), payment.lessonHour.value_or(0)},
                                {QStringLiteral("memberId"), payment.memberId},
                                {QStringLiteral("name"), names.value(payment.memberId)}});
    }
    figures.payments = paid;

    QJsonArray plans;
    for (const FakeMemberApi::Subscription &plan : members.subscriptions())
        plans.append(QJsonObject{{QStringLiteral("id"), plan.id},
                                 {QStringLiteral("memberId"), plan.memberId.toLongLong()},
                                 {QStringLiteral("memberName"), names.value(plan.memberId)},
                                 {QStringLiteral("periodType"), plan.periodType},
                                 {QStringLiteral("startDate"), plan.startDate.toString(Qt::ISODate)},
                                 {QStringLiteral("endDate"), plan.endDate.toString(Qt::ISODate)},
                                 {QStringLiteral("price"), plan.price},
                                 {QStringLiteral("limitType"), plan.limitType},
                                 {QStringLiteral("status"), plan.status},
                                 // Sold on its first day.
                                 {QStringLiteral("createTime"), plan.startDate.startOfDay().toMSecsSinceEpoch()},
                                 {QStringLiteral("usedTotal"), plan.uses.size()}});
    figures.subscriptions = plans;
    // The assistant and the older list read the students from here.
    figures.students = members.membersJson();
}
