/*
 * Loads a student's lesson records page by page or, when onInit() gets both dates, as one period,
 * and holds the state a screen draws from. The first load, a refresh and the next page all run
 * through load(), which announces its start and its outcome with changed(). Each refresh raises a
 * generation number, and a load whose number is no longer current drops its reply, so an old page
 * cannot be appended to a newer list. In period mode a statistics event also triggers a refresh
 * until onClose().
 */
#include "ui/member_lesson_record/member_lesson_record_logic.h"

#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_names.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/member_lesson_service.h"
#include "core/util/date_time_util.h"
#include "ui/export/export_lesson_logic.h"
#include "ui/routers/app_routes.h"

#include <QDebug>
#include <QPointer>
#include <exception>
#include <utility>

MemberLessonRecordLogic::MemberLessonRecordLogic(QObject *parent)
    : QObject(parent)
{
}

MemberLessonRecordLogic::~MemberLessonRecordLogic()
{
    onClose();
}

void MemberLessonRecordLogic::onClose()
{
    // The id is taken out of the member as it is passed on, so a second call, such as the one from
    // the destructor after the screen has closed, does nothing.
    if (m_statisticsListener)
        EventBus::bus().off(Events::refreshStatistics, *std::exchange(m_statisticsListener, std::nullopt));
}

void MemberLessonRecordLogic::onInit(const QVariantMap &arguments)
{
    m_memberId = arguments.value(QStringLiteral("memberId")).toString();
    m_memberName = arguments.value(QStringLiteral("memberName")).toString();
    const auto timeOf = [&arguments](const QString &key) -> std::optional<QDateTime> {
        const QVariant value = arguments.value(key);
        // A date that is missing, null or not convertible counts as not given.
        if (!value.isValid() || value.isNull() || !value.toDateTime().isValid())
            return std::nullopt;
        return value.toDateTime();
    };
    m_start = timeOf(QStringLiteral("startDatetime"));
    m_end = timeOf(QStringLiteral("endDatetime"));
    // One date alone still means paging. Whenever m_paged is false both dates are set, and load()
    // and onExportTap() rely on that when they dereference them.
    m_paged = !(m_start && m_end);
    if (!m_paged) {
        QPointer<MemberLessonRecordLogic> self(this);
        m_statisticsListener = EventBus::bus().on(Events::refreshStatistics, [self](const QVariant &) {
            if (self)
                self->onRefresh();
        });
    }
    load(true);
}

QCoro::Task<void> MemberLessonRecordLogic::onRefresh()
{
    co_await load(true);
}

QCoro::Task<void> MemberLessonRecordLogic::onLoading()
{
    // Only a shown list whose footer is idle or failed may go on. This keeps a second request from
    // starting while one runs, and stops after the last page.
    if (!m_paged || m_refreshing || m_loadState != LoadState::State_Success
        || (m_more != More::idle && m_more != More::failed))
        co_return;
    co_await load(false);
}

QCoro::Task<void> MemberLessonRecordLogic::load(bool reset)
{
    QPointer<MemberLessonRecordLogic> self(this);
    // A next page runs under the current number, so a later refresh outdates it: a page asked for
    // under 1 finds 2 after the refresh and is dropped.
    const int generation = reset ? ++m_generation : m_generation;
    const int page = reset ? 1 : m_page;
    // The first load shows through State_Loading instead, so the refresh flag stays off for it.
    if (reset)
        m_refreshing = m_loadState != LoadState::State_Loading;
    else
        m_more = More::loading;
    Q_EMIT changed();
    QList<LessonRecordEntity> records;
    bool failed = false;
    try {
        if (m_paged)
            records = co_await MemberLessonService::recordPage(m_memberId, page);
        else
            records = co_await MemberLessonService::recordsInRange(m_memberId, *m_start, *m_end);
    } catch (const std::exception &error) {
        qInfo() << "[MemberLessonRecordLogic] load error:" << error.what();
        failed = true;
    }
    // A dropped refresh leaves m_refreshing as it is, because the newer refresh that replaced it
    // will clear the flag.
    if (!self || generation != m_generation)
        co_return;
    if (reset)
        m_refreshing = false;
    // m_page and m_records are untouched on failure, so the next attempt asks for the same page
    // and the shown records stay.
    if (failed) {
        if (!reset) {
            m_more = More::failed;
        } else if (m_records.isEmpty()) {
            // Nothing to keep: the error view offers the retry.
            m_loadState = LoadState::State_Error;
        } else if (LoadingOverlay *overlay = LoadingOverlay::find()) {
            overlay->showError(L()->commonLoadFailed());
        }
        Q_EMIT changed();
        co_return;
    }
    if (reset)
        m_records = records;
    else
        m_records.append(records);
    if (!m_paged) {
        m_loadState = m_records.isEmpty() ? LoadState::State_Empty : LoadState::State_Success;
        m_more = More::hidden;
    } else if (!records.isEmpty()) {
        if (page == 1)
            m_loadState = LoadState::State_Success;
        // m_page is the page to ask for next. If page 1 brings four records it becomes 2 and page
        // 2 is requested at once below; an empty reply leaves it at 2 and sets noMore.
        m_page = page + 1;
        m_more = More::idle;
    } else {
        if (page == 1)
            m_loadState = LoadState::State_Empty;
        m_page = page;
        m_more = More::noMore;
    }
    // Sent before refreshed(), so the new records are announced by the time a listener reports
    // success. A slot may start another refresh, which is why the generation is compared again
    // below.
    Q_EMIT changed();
    if (reset)
        Q_EMIT refreshed();
    // Only an empty page ends the list; after a short one it is asked for at once, so the
    // footer does not offer more that is most likely not there.
    if (self && generation == m_generation && m_paged && !records.isEmpty()
        && records.size() < MemberLessonService::recordPageSize)
        co_await onLoading();
}

int MemberLessonRecordLogic::signedCount() const
{
    int count = 0;
    for (const LessonRecordEntity &record : m_records)
        count += record.state.value_or(0) == 1 ? 1 : 0;
    return count;
}

QString MemberLessonRecordLogic::getTimeRangeStr() const
{
    if (!m_start || !m_end)
        return {};
    const DateTimeUtil::Format format = DateTimeUtil::DATEFORMAT_YYYY_MM_DD_CN_();
    return format.format(*m_start) + L()->commonDateRangeTo() + format.format(*m_end);
}

QString MemberLessonRecordLogic::subtitle() const
{
    // While paging, the count covers just the records loaded so far and grows with each page.
    const QString range = m_paged ? QString() : getTimeRangeStr();
    return range.isEmpty() ? L()->recRecordCount(int(m_records.size())) : range;
}

void MemberLessonRecordLogic::onClickItem(int index)
{
    if (index < 0 || index >= m_records.size())
        return;
    const LessonRecordEntity &record = m_records.at(index);
    QVariantMap arguments{{QStringLiteral("lessonId"), record.id.value_or(QString())},
                          {QStringLiteral("fromStatistics"), !m_paged}};
    if (record.startTime)
        arguments.insert(QStringLiteral("selectedDateTime"), *record.startTime);
    // Not awaited: nothing reloads when the detail closes.
    if (auto *navigator = locate<RouteNavigator>())
        navigator->push(RouteGet::lessonDetailPage, arguments);
}

void MemberLessonRecordLogic::onExportTap()
{
    // A controller left by an earlier export would show another student's records.
    ServiceLocator::instance().remove<ExportLessonLogic>();
    QVariantMap arguments{{QStringLiteral("memberId"), m_memberId},
                          {QStringLiteral("memberName"), m_memberName}};
    // These keys are spelled startDateTime and endDateTime, unlike the startDatetime and
    // endDatetime that onInit() reads.
    if (!m_paged) {
        arguments.insert(QStringLiteral("startDateTime"), *m_start);
        arguments.insert(QStringLiteral("endDateTime"), *m_end);
    }
    if (auto *navigator = locate<RouteNavigator>())
        navigator->push(exportRoute, arguments);
}
#include "moc_member_lesson_record_logic.cpp"
