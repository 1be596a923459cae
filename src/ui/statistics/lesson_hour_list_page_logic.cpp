/*
 * Holds the period, rows and load state of the student hours list and fetches the rows from the
 * server. onInit reads the period, starts the first load and subscribes to the refresh event,
 * which loads again. A load that applies its reply emits changed(), after which a view reads
 * loadState() and rows(). The generation counter, raised by each load and by onClose, decides
 * whether a reply still counts.
 */
#include "ui/statistics/lesson_hour_list_page_logic.h"

#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_names.h"
#include "core/http/api_exception.h"
#include "core/http/page_request.h"
#include "core/service/statistics_service.h"

#include <QPointer>

namespace {
constexpr QRgb lessonHourListGrey = 0xFF94A3B8;
} // namespace

LessonHourListPageLogic::LessonHourListPageLogic(QObject *parent)
    : QObject(parent)
{
}

void LessonHourListPageLogic::onInit(const QVariantMap &arguments)
{
    // A missing or invalid date leaves the default in place, the time this object was created.
    if (const QDateTime start = arguments.value(QStringLiteral("startDatetime")).toDateTime(); start.isValid())
        m_start = start;
    if (const QDateTime end = arguments.value(QStringLiteral("endDatetime")).toDateTime(); end.isValid())
        m_end = end;
    loadData();
    m_events.on(Events::refreshStatistics, [this](const QVariant &) { loadData(); });
}

void LessonHourListPageLogic::onClose()
{
    m_events.clear();
    // A load still under way no longer matches the counter, so its reply is dropped after closing.
    ++m_generation;
}

QCoro::Task<void> LessonHourListPageLogic::loadData()
{
    // The object may be destroyed while the request is pending, so the pointer is tested before
    // any member is read again.
    QPointer<LessonHourListPageLogic> self(this);
    const int generation = ++m_generation;
    std::optional<QList<StatisticsResponseV2MemberStatistics>> reply;
    // Kept for later, so that the checks below cover success and failure alike.
    std::shared_ptr<ApiException> failure;
    try {
        auto request = StatisticsService::allMemberStatistics(m_start, m_end);
        reply = co_await std::move(request);
    } catch (...) {
        failure = ApiException::from(std::current_exception());
    }
    // If a refresh raises the counter from 1 to 2, the first load finds 1 against 2 and stops,
    // even if its reply arrives last.
    if (!self || generation != m_generation)
        co_return;
    if (failure) {
        if (failure->isAuthenticationFailure())
            PageRequest::handleException(*failure);
        if (m_loadState == LoadState::State_Loading) {
            m_loadState = LoadState::State_Error;
            Q_EMIT changed();
        }
        co_return;
    }
    m_rows = reply.value_or(QList<StatisticsResponseV2MemberStatistics>{});
    m_loadState = m_rows.isEmpty() ? LoadState::State_Empty : LoadState::State_Success;
    Q_EMIT changed();
}

void LessonHourListPageLogic::onItemClick(int index)
{
    // Rows are replaced by reloads, so the index is checked against the current list.
    if (index < 0 || index >= m_rows.size())
        return;
    const StatisticsResponseV2MemberStatistics &row = m_rows.at(index);
    if (auto *navigator = locate<RouteNavigator>())
        navigator->push(QStringLiteral("/MemberLessonRecordPage"),
                        {{QStringLiteral("memberId"), row.memberId},
                         {QStringLiteral("startDatetime"), m_start},
                         {QStringLiteral("endDatetime"), m_end},
                         {QStringLiteral("memberName"), row.name},
                         {QStringLiteral("totalLessonHour"), row.num}});
}

QColor LessonHourListPageLogic::parseColor(const QString &color)
{
    const QString text = color.trimmed();
    if (text.isEmpty() || text == u"0")
        return QColor::fromRgba(lessonHourListGrey);
    bool ok = false;
    const qint64 value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                                   : text.toLongLong(&ok, 10);
    if (!ok)
        return QColor::fromRgba(lessonHourListGrey);
    // Keeps the low 32 bits, so a signed value works too: "4294198070", "-769226" and "0xFFF44336"
    // all give the same opaque red. The top byte is the alpha.
    return QColor::fromRgba(QRgb(quint32(value & 0xFFFFFFFF)));
}

#include "moc_lesson_hour_list_page_logic.cpp"
