/*
 * Fetches the consumed-income records of one period and holds them with a load state for a view to
 * draw. onInit() takes the titles and period from its arguments and starts loadData(), which posts
 * the period, reads the reply on a worker thread and emits changed() as the state moves on. The
 * totals and the export work from the records stored last. m_generation numbers the loads, so that
 * only the latest one may write its result.
 */
#include "ui/statistics/consume_income_detail_logic.h"

#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/statistics_service.h"
#include "core/util/consume_income_excel_export.h"
#include "core/util/worker_thread.h"

#include <QJsonArray>
#include <QPointer>

ConsumeIncomeDetailLogic::ConsumeIncomeDetailLogic(QObject *parent)
    : QObject(parent)
{
}

void ConsumeIncomeDetailLogic::onInit(const QVariant &arguments)
{
    const QVariantMap map = arguments.toMap();
    // Only an absent key brings the default title; an empty title that was passed stays empty.
    m_title = map.contains(QStringLiteral("title")) ? map.value(QStringLiteral("title")).toString()
                                                    : L()->statConsumedIncome();
    m_subTitle = map.value(QStringLiteral("subTitle")).toString();
    // An absent or unreadable date is invalid and leaves the field as it was.
    if (const QDateTime start = map.value(QStringLiteral("startDateTime")).toDateTime(); start.isValid())
        m_start = start;
    if (const QDateTime end = map.value(QStringLiteral("endDateTime")).toDateTime(); end.isValid())
        m_end = end;
    loadData();
}

double ConsumeIncomeDetailLogic::totalHour() const
{
    double sum = 0;
    // A record without hours counts as 0.
    for (const ConsumeIncomeDetailEntity &record : m_records)
        sum += record.reduceHour.value_or(0);
    return sum;
}

double ConsumeIncomeDetailLogic::totalAmount() const
{
    double sum = 0;
    for (const ConsumeIncomeDetailEntity &record : m_records)
        sum += record.amount.value_or(0);
    return sum;
}

QCoro::Task<void> ConsumeIncomeDetailLogic::loadData()
{
    QPointer<ConsumeIncomeDetailLogic> self(this);
    // If load 1 is still waiting when load 2 starts, the member becomes 2 and load 1 finds its own
    // 1 outdated. The records shown so far stay in place while loading.
    const int generation = ++m_generation;
    m_loadState = LoadState::State_Loading;
    Q_EMIT changed();
    QString path = detailPath;
    RequestClient::PostOptions options{
        .data = StatisticsService::periodBody(m_start, m_end),
        // The error view says it; no toast.
        .onError = [](const ApiException &) {}};
    std::optional<QJsonValue> reply;
    try {
        // A failed request throws and leaves reply empty, which is handled below, after the check
        // that this load still counts.
        reply = co_await RequestClient::instance().post<QJsonValue>(std::move(path), std::move(options));
    } catch (...) {
    }
    // The object may have been destroyed during the wait, so self is tested before any member is
    // read.
    if (!self || generation != m_generation)
        co_return;
    if (!reply) {
        m_records.clear();
        m_loadState = LoadState::State_Error;
        Q_EMIT changed();
        co_return;
    }
    // A period's thousands of records are read on a thread of their own: the window goes on
    // between the reply and its cards.
    auto reading = WorkerThread::run([items = reply->toArray()] {
        WorkerThread::noteRead("consumed income");
        QList<ConsumeIncomeDetailEntity> records;
        records.reserve(items.size());
        for (const QJsonValue &item : items) {
            // One record that can't be read is left out, and the others are kept.
            try {
                if (item.isObject())
                    records.append(ConsumeIncomeDetailEntity::fromJson(item.toObject()));
            } catch (const std::exception &) {
            }
        }
        return records;
    });
    QList<ConsumeIncomeDetailEntity> records = co_await std::move(reading);
    // Reading was a second wait, so the same check is due again before the fields are written.
    if (!self || generation != m_generation)
        co_return;
    m_records = std::move(records);
    m_loadState = m_records.isEmpty() ? LoadState::State_Empty : LoadState::State_Success;
    Q_EMIT changed();
}

QCoro::Task<void> ConsumeIncomeDetailLogic::exportToExcel()
{
    // Both totals are summed from the same list that is exported, so they agree with its rows.
    co_await ConsumeIncomeExcelExport::exportAndShare(m_records, m_end, m_start, totalAmount(), totalHour());
}
