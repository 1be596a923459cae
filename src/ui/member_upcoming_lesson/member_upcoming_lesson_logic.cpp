/*
 * Loads a student's lessons page by page within a time window and merges them into one list
 * without repeats. All loading passes through loadPage(): a reset starts again at page 1, anything
 * else continues at m_page. State, footer and list are plain members that views read again after
 * each changed() signal. A generation number ties a reply to the reset it belongs to, so a late
 * answer cannot mix with a newer list.
 */
#include "ui/member_upcoming_lesson/member_upcoming_lesson_logic.h"

#include "core/app/flavor.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/member_lesson_service.h"
#include "core/util/date_time_util.h"
#include "ui/routers/app_routes.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <exception>

// Only a reference to the clock is kept, so the clock must outlive this object.
MemberUpcomingLessonLogic::MemberUpcomingLessonLogic(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

void MemberUpcomingLessonLogic::onInit(const QVariantMap &arguments)
{
    m_memberId = arguments.value(QStringLiteral("memberId")).toString();
    m_memberName = arguments.value(QStringLiteral("memberName")).toString();
    resetQueryRange();
    if (m_memberId.isEmpty()) {
        m_loadState = LoadState::State_Error;
        Q_EMIT changed();
        return;
    }
    // Not awaited: the task runs at once up to its first suspension, so changed() is emitted
    // before onInit() returns and listeners must be connected earlier.
    loadPage(true);
}

// Start and end stay fixed until the next reset, so all pages of one list are cut from the same
// window.
void MemberUpcomingLessonLogic::resetQueryRange()
{
    m_queryStart = m_clock.now();
    m_queryEnd = addMonthsClamped(m_queryStart, 3);
    m_page = 1;
    m_hasMore = true;
}

// Counts months from zero so that division carries the year. 30 November 2024 plus 3 gives m = 10
// + 3 = 13, hence 2025 and month 13 % 12 + 1 = 2; its length of 28 cuts the day to 28 February.
// The sum m must not be negative, because C++ division rounds toward zero.
QDateTime MemberUpcomingLessonLogic::addMonthsClamped(const QDateTime &dateTime, int months)
{
    const QDate date = dateTime.date();
    const int m = (date.month() - 1) + months;
    const int year = date.year() + m / 12;
    const int month = m % 12 + 1;
    const int length = QDate(year, month, 1).daysInMonth();
    return QDateTime(QDate(year, month, std::min(date.day(), length)), dateTime.time());
}

QCoro::Task<void> MemberUpcomingLessonLogic::loadInitial()
{
    if (m_memberId.isEmpty()) {
        m_loadState = LoadState::State_Error;
        Q_EMIT changed();
        co_return;
    }
    m_loadState = LoadState::State_Loading;
    Q_EMIT changed();
    co_await loadPage(true);
}

QCoro::Task<bool> MemberUpcomingLessonLogic::onRefresh()
{
    if (m_memberId.isEmpty())
        co_return false;
    resetQueryRange();
    // The new window may have more pages, so the end mark of the old one must not stay.
    if (m_footer == Footer::noMore)
        m_footer = Footer::idle;
    co_return co_await loadPage(true);
}

QCoro::Task<void> MemberUpcomingLessonLogic::onLoading()
{
    // A failed footer passes this guard, and since m_page moves on only after success, the same
    // page is requested again.
    if (m_refreshing || m_loadState != LoadState::State_Success || m_footer == Footer::loading)
        co_return;
    if (!m_hasMore) {
        m_footer = Footer::noMore;
        Q_EMIT changed();
        co_return;
    }
    co_await loadPage(false);
}

QCoro::Task<bool> MemberUpcomingLessonLogic::loadPage(bool reset)
{
    QPointer<MemberUpcomingLessonLogic> self(this);
    // A reset takes a new number and thereby outdates all loads still running; loading more
    // borrows the current one and counts only if no reset starts meanwhile.
    const int generation = reset ? ++m_generation : m_generation;
    const int page = reset ? 1 : m_page;
    if (reset)
        m_refreshing = true;
    else
        m_footer = Footer::loading;
    Q_EMIT changed();
    MemberLessonService::UpcomingPage reply;
    bool failed = false;
    try {
        reply = co_await MemberLessonService::upcomingPage(m_memberId, m_queryStart, m_queryEnd, page);
    } catch (const std::exception &error) {
        qInfo() << "[MemberUpcomingLessonLogic] load error:" << error.what();
        failed = true;
    }
    // The object may be gone after the wait, so self is tested before any member is read. An
    // outdated reply also leaves m_refreshing alone, which now belongs to the newer load.
    if (!self || generation != m_generation)
        co_return false;
    if (reset)
        m_refreshing = false;
    if (failed) {
        // The error view is for a first page with nothing to show; otherwise the loaded lessons
        // stay and only the footer reports the failure.
        if (reset && m_lessons.isEmpty())
            m_loadState = LoadState::State_Error;
        else
            m_footer = Footer::failed;
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showError(L()->memberUpcomingLoadFailed());
        Q_EMIT changed();
        co_return false;
    }
    // Cleared only now that the reply is in, so a failed refresh keeps the old list.
    if (reset)
        m_lessons.clear();
    // With a and b loaded, a page of b and c adds only c; repeats inside one reply are dropped
    // too.
    QSet<QString> keys;
    for (const MemberUpcomingLessonEntity &lesson : std::as_const(m_lessons))
        keys.insert(lesson.occurrenceKey);
    for (const MemberUpcomingLessonEntity &lesson : std::as_const(reply.lessons)) {
        if (keys.contains(lesson.occurrenceKey))
            continue;
        keys.insert(lesson.occurrenceKey);
        m_lessons.append(lesson);
    }
    m_hasMore = reply.hasMore;
    m_page = page + 1;
    m_loadState = m_lessons.isEmpty() ? LoadState::State_Empty : LoadState::State_Success;
    m_footer = m_hasMore ? Footer::idle : Footer::noMore;
    Q_EMIT changed();
    co_return true;
}

// Takes the lesson by value, so the coroutine owns its copy while it is suspended.
QCoro::Task<void> MemberUpcomingLessonLogic::openLessonDetail(MemberUpcomingLessonEntity lesson)
{
    auto *navigator = locate<RouteNavigator>();
    if (!navigator)
        co_return;
    QPointer<MemberUpcomingLessonLogic> self(this);
    const QVariantMap arguments{{QStringLiteral("lessonId"), lesson.lessonId},
                                {QStringLiteral("selectedDateTime"), lesson.selectedDateTime},
                                {QStringLiteral("fromStatistics"), false}};
    co_await navigator->push(RouteGet::lessonDetailPage, arguments);
    if (self)
        co_await self->onRefresh();
}

// Searches all groups rather than just the last one, so a date gets a single group even if its
// lessons are not adjacent. Dates are local, as on the cards.
QList<MemberUpcomingLessonLogic::DayGroup> MemberUpcomingLessonLogic::groupByDate() const
{
    QList<DayGroup> groups;
    for (const MemberUpcomingLessonEntity &lesson : m_lessons) {
        const QDate date = lesson.startTime.toLocalTime().date();
        auto found = std::find_if(groups.begin(), groups.end(), [&date](const DayGroup &group) {
            return group.date == date;
        });
        if (found == groups.end())
            groups.append(DayGroup{date, {lesson}});
        else
            found->lessons.append(lesson);
    }
    return groups;
}

QString MemberUpcomingLessonLogic::formatDateHeader(const QDate &date) const
{
    // Compares calendar dates, not hours: at 23:50 a lesson at 00:10 counts as tomorrow. Past days
    // give a negative number and get the date alone.
    const qint64 days = m_clock.now().toLocalTime().date().daysTo(date);
    const DateTimeUtil::Format format =
        Flavor::current() == AppFlavor::china
            ? DateTimeUtil::Format{DateTimeUtil::Format::Kind::Pattern, {QStringLiteral("MM月dd日 EEE")},
                                   QStringLiteral("zh_CN")}
            : DateTimeUtil::Format{DateTimeUtil::Format::Kind::Skeletons, {QStringLiteral("MMMEd")},
                                   DateTimeUtil::textLocaleName()};
    const QString text = format.format(QDateTime(date, QTime(0, 0)));
    const auto texts = L();
    if (days == 0)
        return texts->memberUpcomingToday() + QStringLiteral(" · ") + text;
    if (days == 1)
        return texts->memberUpcomingTomorrow() + QStringLiteral(" · ") + text;
    return text;
}
#include "moc_member_upcoming_lesson_logic.cpp"
