/*
 * Works out the dates, countdown, progress and price text for a subscription. The functions keep
 * no state, and the current day or time comes in as an argument, so equal input gives equal
 * output. The countdown and progress read stored text through SubscriptionValues::parseDay, while
 * shortDate only cuts characters by position.
 */
#include "core/util/subscription_dates.h"

#include "core/bean/member/subscription_values.h"

#include <cmath>

QDateTime SubscriptionDates::periodEnd(qint64 periodType, const QDateTime &start)
{
    int months = 0;
    switch (periodType) {
    // A start of 2024-01-31 with period 1 goes to 2024-02-29 and then back one day, to 2024-02-28
    // at midnight.
    case 1: months = 1; break;
    case 2: months = 3; break;
    case 3: months = 6; break;
    case 4: months = 12; break;
    // This branch keeps the time of day of start, unlike the known periods, which end at midnight.
    default: return start.addDays(30);
    }
    // QDate::addMonths keeps the last day of a shorter month.
    return QDateTime(start.date().addMonths(months).addDays(-1), QTime(0, 0));
}

QString SubscriptionDates::ymd(const QDate &day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString SubscriptionDates::shortDate(const std::optional<QString> &text)
{
    if (!text)
        return {};
    if (text->size() < 10)
        return *text;
    // Characters 5-6 hold the month and 8-9 the day; whatever follows, such as a time, is dropped.
    return text->mid(5, 2) + u'/' + text->mid(8, 2);
}

std::optional<qint64> SubscriptionDates::daysUntil(const std::optional<QString> &text, const QDate &today)
{
    const std::optional<QDate> day = SubscriptionValues::parseDay(text);
    if (!day)
        return std::nullopt;
    return today.daysTo(*day);
}

double SubscriptionDates::timeProgress(const std::optional<QString> &start, const std::optional<QString> &end,
                                       const QDateTime &now)
{
    const std::optional<QDate> first = SubscriptionValues::parseDay(start);
    const std::optional<QDate> last = SubscriptionValues::parseDay(end);
    if (!first || !last)
        return 0;
    const QDateTime from(*first, QTime(0, 0));
    const qint64 span = from.secsTo(QDateTime(*last, QTime(0, 0)));
    // Also covers an end before the start, and keeps the division below from dividing by zero.
    if (span <= 0)
        return 0;
    return std::clamp(double(from.secsTo(now)) / double(span), 0.0, 1.0);
}

QString SubscriptionDates::priceText(double price)
{
    // The finite and size tests come before the cast because converting NaN or a value beyond
    // qint64 is undefined.
    if (std::isfinite(price) && price == std::trunc(price) && std::fabs(price) < 1e15)
        return QString::number(qint64(price)) + QStringLiteral(".0");
    return QString::number(price, 'f', 1);
}
