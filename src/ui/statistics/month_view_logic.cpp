/*
 * Supplies a statistics view that covers one calendar month, together with the income trend of the
 * five months ending with it. onInit and selectedDateTime turn a day into its month's period and
 * pass it to the base class. The trend load first lays out five months at 0, then fills them from
 * one reply, or for subscriptions from one request per month if the reply lacks that series.
 * Tapping a month in the trend opens the matching detail page with that month's bounds.
 */
#include "ui/statistics/month_view_logic.h"

#include "core/app/clock.h"
#include "core/l10n/app_localizations.h"
#include "core/service/statistics_service.h"
#include "core/util/icu_date_format.h"
#include "core/util/date_time_util.h"

#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <vector>

namespace {
// Runs from midnight on the first to 23:59:59 on the last day. The last day is found by going one
// month on and one day back, which covers all month lengths: any day in February 2024 gives 1
// March and then 29 February.
std::pair<QDateTime, QDateTime> monthViewPeriodOf(const QDate &anyDay)
{
    const QDate first(anyDay.year(), anyDay.month(), 1);
    return {QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59))};
}
} // namespace

MonthViewLogic::MonthViewLogic(const Clock &clock, QObject *parent)
    : BaseStatisticsViewLogic(clock, parent)
{
}

void MonthViewLogic::onInit()
{
    // The period is set before the base class initialises, so that its onInit already finds the
    // month in place.
    const auto [start, end] = monthViewPeriodOf(now().date());
    setPeriod(start, end);
    BaseStatisticsViewLogic::onInit();
}

void MonthViewLogic::selectedDateTime()
{
    // With nothing picked, or an invalid date, the current month is used.
    const std::optional<QDate> picked = dateRangePickerController().selectedDate;
    const QDate month = picked && picked->isValid() ? *picked : now().date();
    const auto [start, end] = monthViewPeriodOf(month);
    // Confirming reloads even when the month stays.
    setPeriod(start, end);
    refreshData();
}

QString MonthViewLogic::periodSubTitle() const
{
    return DateTimeUtil::DATEFORMAT_YYYY_MM_CN().format(startDateTime());
}

// Writes over the target's entries and leaves the others alone, so months that the reply omits
// keep the 0 set beforehand. Amounts may be numbers or text: " 12.5 " becomes 12.5 and unreadable
// text 0, while null and other kinds are skipped.
void MonthViewLogic::fillIncomeMap(IncomeTrendMap &target, const QJsonValue &value)
{
    if (!value.isObject())
        return;
    const QJsonObject months = value.toObject();
    for (auto it = months.constBegin(); it != months.constEnd(); ++it) {
        const QJsonValue amount = it.value();
        if (amount.isDouble()) {
            target.set(it.key(), amount.toDouble());
        } else if (amount.isString()) {
            bool ok = false;
            const double parsed = amount.toString().trimmed().toDouble(&ok);
            target.set(it.key(), ok ? parsed : 0.0);
        }
    }
}

// Expects a key such as "2024-02" and reads it as the first of that month, with the C locale so
// that the user's settings play no part. A malformed key gives invalid times, which
// onClickLessonIncome tests for.
std::pair<QDateTime, QDateTime> MonthViewLogic::monthOfKey(const QString &monthKey)
{
    const QDate first = QLocale::c().toDate(monthKey + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return {QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59))};
}

QCoro::Task<void> MonthViewLogic::loadRecentFiveMonthIncomeData()
{
    QPointer<MonthViewLogic> self(this);
    // A new number makes all earlier loads stale. They compare it after each wait and stop, so
    // they cannot write into the maps that are reset here.
    const quint64 generation = ++m_trendGeneration;
    m_incomeTrend.clear();
    m_consumeIncomeTrend.clear();
    m_subscriptionIncomeTrend.clear();
    m_hasSaleIncomeTrend = false;
    const QDate selected = endDateTime().date();
    const QString locale = L()->localeName();
    for (int back = 4; back >= 0; --back) {
        // Counting back from the first of the month avoids shortened dates such as 31 March less
        // one month. For March 2024 the keys run from 2023-11 to 2024-03.
        const QDate month = QDate(selected.year(), selected.month(), 1).addMonths(-back);
        const QString key = IcuDateFormat::formatPattern(month.startOfDay(), QStringLiteral("yyyy-MM"), locale);
        m_incomeTrend.set(key, 0.0);
        m_consumeIncomeTrend.set(key, 0.0);
        m_subscriptionIncomeTrend.set(key, 0.0);
    }
    const QDateTime from(QDate(selected.year(), selected.month(), 1).addMonths(-4), QTime(0, 0));
    std::optional<QJsonObject> reply;
    try {
        auto request = StatisticsService::incomeTrend(from, endDateTime());
        reply = co_await std::move(request);
    } catch (...) {
        // Shown as months without income; the subscription series is asked month by month.
    }
    if (!self || generation != m_trendGeneration)
        co_return;
    const QJsonObject data = reply.value_or(QJsonObject());
    // A saleIncome object in the reply decides the source: with it, sales and subscriptions both
    // come from this reply; without it, incomeTotal fills the sales series and subscriptions are
    // fetched separately. A failed request also takes the second path.
    m_hasSaleIncomeTrend = data.value(u"saleIncome").isObject();
    fillIncomeMap(m_incomeTrend, data.value(m_hasSaleIncomeTrend ? u"saleIncome" : u"incomeTotal"));
    fillIncomeMap(m_consumeIncomeTrend, data.value(u"consumeIncome"));
    if (m_hasSaleIncomeTrend) {
        fillIncomeMap(m_subscriptionIncomeTrend, data.value(u"subscriptionIncome"));
    } else {
        auto legacy = loadLegacySubscriptionTrend(generation);
        co_await std::move(legacy);
        if (!self || generation != m_trendGeneration)
            co_return;
    }
    Q_EMIT redraw();
}

QCoro::Task<void> MonthViewLogic::loadLegacySubscriptionTrend(quint64 generation)
{
    QPointer<MonthViewLogic> self(this);
    const QStringList keys = m_subscriptionIncomeTrend.keys();
    std::vector<QCoro::Task<std::optional<QJsonObject>>> requests;
    // All on the wire at once; a failed month stays at 0.
    for (const QString &key : keys) {
        const auto [start, end] = monthOfKey(key);
        requests.push_back(StatisticsService::subscriptionIncome(start, end));
    }
    // Replies are awaited in the order of the keys, so the index ties each one to its month
    // whichever arrives first.
    for (std::size_t index = 0; index < requests.size(); ++index) {
        std::optional<QJsonObject> reply;
        try {
            reply = co_await std::move(requests[index]);
        } catch (...) {
        }
        if (!self || generation != m_trendGeneration)
            co_return;
        bool ok = false;
        const QJsonValue total = reply.value_or(QJsonObject()).value(u"totalIncome");
        // Numbers are turned into text so that both forms share one parse; 17 digits keep a double
        // exact. A missing total gives empty text, which fails to parse and counts as 0.
        const QString text = total.isDouble() ? QString::number(total.toDouble(), 'g', 17) : total.toString();
        const double amount = text.trimmed().toDouble(&ok);
        m_subscriptionIncomeTrend.set(keys.at(qsizetype(index)), ok ? amount : 0.0);
    }
}

void MonthViewLogic::onClickLessonIncome(const QString &monthKey, IncomeTrendType type)
{
    if (isScrolling())
        return;
    const auto [start, end] = monthOfKey(monthKey);
    if (!start.isValid())
        return;
    const QString subTitle = DateTimeUtil::DATEFORMAT_YYYY_MM_CN().format(start);
    const auto l = L();
    switch (type) {
    case IncomeTrendType::consume:
        openRoute(QStringLiteral("/StatisticsConsumeIncomeDetail"),
                  {{QStringLiteral("title"), l->statConsumedIncome()},
                   {QStringLiteral("subTitle"), subTitle},
                   {QStringLiteral("startDateTime"), start},
                   {QStringLiteral("endDateTime"), end}});
        break;
    case IncomeTrendType::subscription:
        // This route takes its bounds as epoch milliseconds under "startDatetime" and
        // "endDatetime", unlike the other two, which pass QDateTime values under keys spelled with
        // a capital T.
        openRoute(QStringLiteral("/SubscriptionIncomePage"),
                  {{QStringLiteral("startDatetime"), start.toMSecsSinceEpoch()},
                   {QStringLiteral("endDatetime"), end.toMSecsSinceEpoch()},
                   {QStringLiteral("subTitle"), subTitle}});
        break;
    case IncomeTrendType::sale:
        openRoute(QStringLiteral("/statisticsLessonPriceList"),
                  {{QStringLiteral("title"), l->statSaleIncome()},
                   {QStringLiteral("subTitle"), subTitle},
                   {QStringLiteral("type"), 0},
                   {QStringLiteral("startDateTime"), start},
                   {QStringLiteral("endDateTime"), end}});
        break;
    }
}
