/*
 * Loads the payment records of one type and period and keeps them with a load state for a view to
 * read. onInit takes the route's arguments and starts loadData, which sorts the outcome into
 * error, empty or success and emits changed. exportToExcel passes on the records held at that
 * moment.
 */
#include "ui/statistics/lesson_price_list_logic.h"

#include "core/http/api_exception.h"
#include "core/http/page_request.h"
#include "core/service/statistics_service.h"
#include "core/util/payment_record_excel_export.h"

#include <QPointer>

LessonPriceListLogic::LessonPriceListLogic(QObject *parent)
    : QObject(parent)
{
}

void LessonPriceListLogic::onInit(const QVariantMap &arguments)
{
    m_title = arguments.value(QStringLiteral("title")).toString();
    m_subTitle = arguments.value(QStringLiteral("subTitle")).toString();
    m_type = arguments.value(QStringLiteral("type")).toInt();
    // A missing or unreadable date leaves the member at its default, the time this object was
    // built.
    if (const QDateTime start = arguments.value(QStringLiteral("startDateTime")).toDateTime(); start.isValid())
        m_start = start;
    if (const QDateTime end = arguments.value(QStringLiteral("endDateTime")).toDateTime(); end.isValid())
        m_end = end;
    loadData();
}

QCoro::Task<void> LessonPriceListLogic::loadData()
{
    // The object can be destroyed, or a newer load started, while the request is awaited. The
    // guarded pointer and the generation number catch both after the wait, so a late reply neither
    // touches a dead object nor overwrites newer records.
    QPointer<LessonPriceListLogic> self(this);
    const int generation = ++m_generation;
    if (m_loadState == LoadState::State_Error) {
        m_loadState = LoadState::State_Loading;
        Q_EMIT changed();
    }
    std::optional<QList<PaymentRecordEntity>> reply;
    std::shared_ptr<ApiException> failure;
    try {
        auto request = StatisticsService::paymentRecordsByType(m_start, m_end, m_type);
        reply = co_await std::move(request);
    } catch (...) {
        failure = ApiException::from(std::current_exception());
    }
    if (!self || generation != m_generation)
        co_return;
    if (failure && failure->isAuthenticationFailure())
        PageRequest::handleException(*failure);
    if (!reply)
        m_loadState = LoadState::State_Error;
    else if (reply->isEmpty())
        m_loadState = LoadState::State_Empty;
    else {
        m_records = *reply;
        m_loadState = LoadState::State_Success;
    }
    Q_EMIT changed();
}

QCoro::Task<void> LessonPriceListLogic::exportToExcel()
{
    auto task = PaymentRecordExcelExport::exportAndShare(m_records, m_title, m_subTitle, m_start.date(), m_end.date());
    co_await std::move(task);
}

#include "moc_lesson_price_list_logic.cpp"
