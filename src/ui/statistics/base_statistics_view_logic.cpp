/*
 * Loads the statistics of one period and keeps them in fields for the view. refreshData() starts
 * three loads that write into one shared Figures object, then copies the result into the fields in
 * one step, or leaves them alone if a load reported a failure. m_generation is the shared guard:
 * starting a refresh, changing the period, logging out and closing each raise it, and a refresh
 * that finds another number on return drops its result. The click handlers turn the current fields
 * and period into route arguments.
 */
#include "ui/statistics/base_statistics_view_logic.h"

#include "core/app/clock.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/bean/payment/statistics_response_v3_entity.h"
#include "core/bean/un_signed_reason_item.h"
#include "core/eventbus/event_names.h"
#include "core/http/api_exception.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/statistics_service.h"
#include "core/service/user_state_service.h"
#include "core/json/json_convert.h"
#include "core/json/json_read.h"
#include "core/util/worker_thread.h"

#include <QJsonObject>
#include <QPointer>

// What one refresh gathered; applied to the fields at once, at its redraw.
struct BaseStatisticsViewLogic::LessonLists {
    QList<NewLessonEntity> all, completed, upcoming, overdue, leave;
};

struct BaseStatisticsViewLogic::Figures {
    LessonLists lessons;
    QList<StatisticsResponseV3MemberStatistics> memberStatistics;
    std::optional<StatisticsResponseV3PaymentStatistics> paymentStatistics;
    double subscriptionIncome = 0;
    int subscriptionCount = 0;
    // The five counts start at 0 rather than unset, because the row loop increments through them
    // without checking.
    StatisticsStudentSignData signData{0, 0, 0, 0, 0};
    Rows lessonMemberData, signedRows, unsignedRows, leaveRows, absentRows, otherRows;
    // One of the loads failed: the figures are unknown, not 0.
    bool failed = false;
    // The session ended: the sign-in reminder, once for the three loads.
    std::shared_ptr<ApiException> sessionEnded;

    void fail(const ApiException &failure)
    {
        failed = true;
        // Only the first such failure is kept, so several loads rejected together lead to one
        // reminder. It is cloned because the reference may not outlive the call.
        if (failure.isAuthenticationFailure() && !sessionEnded)
            sessionEnded = failure.clone();
    }
    void fail(std::exception_ptr failure) { fail(*ApiException::from(failure)); }
};

namespace {

// The reply's value written out as text and read as a number; none when it is not one.
std::optional<double> statisticsNumberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    // A numeric string counts too: " 12.5 " gives 12.5, while "abc", null or a boolean gives none.
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

QString statisticsReasonOf(const StatisticsResponseV3LessonMemberData &row)
{
    // A reason that is absent or not a string reads as empty, which the sorting below treats as no
    // known reason.
    return row.reason && row.reason->isString() ? row.reason->toString() : QString();
}

} // namespace

BaseStatisticsViewLogic::BaseStatisticsViewLogic(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    const QDateTime start = now();
    m_startDateTime = start;
    // The first period is the 24 hours from now, for example 15:00 today to 15:00 tomorrow, until
    // setPeriod() replaces it. The clock is read once so that both ends share the same instant.
    m_endDateTime = start.addSecs(24 * 3600);
}

BaseStatisticsViewLogic::~BaseStatisticsViewLogic() = default;

QDateTime BaseStatisticsViewLogic::now() const
{
    return m_clock.now();
}

void BaseStatisticsViewLogic::onInit()
{
    m_events.on(Events::refreshHome, [this](const QVariant &) { refreshData(); });
    m_events.on(Events::refreshStatistics, [this](const QVariant &) { refreshData(); });
    // The next account must never see this one's figures.
    m_events.on(Events::onLogout, [this](const QVariant &) { clearFigures(); });
    m_events.on(Events::onLogin, [this](const QVariant &) { refreshData(); });
    refreshData();
}

void BaseStatisticsViewLogic::onClose()
{
    // After this no event starts a refresh, and raising the generation makes one already running
    // discard its figures when it returns.
    m_events.clear();
    ++m_generation;
}

void BaseStatisticsViewLogic::setPeriod(const QDateTime &start, const QDateTime &end)
{
    // Starts no load itself: refreshData() picks the two fields up when next called. A load
    // already running keeps the start and end it copied.
    m_startDateTime = start;
    m_endDateTime = end;
    // Replies still coming belong to the old period.
    ++m_generation;
}

void BaseStatisticsViewLogic::showToast(const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showToast(text);
}

double BaseStatisticsViewLogic::actualLessonHours() const
{
    double sum = 0.0;
    // Sums only completed lessons, so two of 1.5 and 2 hours give 3.5 whatever else the period
    // holds. With none the sum is 0.
    for (const NewLessonEntity &lesson : m_completedLessons)
        sum += lesson.lessonHour;
    return sum;
}

QCoro::Task<void> BaseStatisticsViewLogic::refreshData()
{
    auto *users = locate<UserStateService>();
    if (!users || !users->isLogin()) {
        // Signed out there is nothing to load: the empty figures are the true ones.
        if (m_loadState != LoadState::State_Success) {
            // Emitted only on a real change, so repeated refreshes while signed out cause no
            // needless updates.
            m_loadState = LoadState::State_Success;
            Q_EMIT loadStateChanged();
        }
        co_return;
    }
    QPointer<BaseStatisticsViewLogic> self(this);
    // This run's ticket. If run 5 is still waiting when run 6 starts, run 5 later sees 5 != 6 and
    // leaves the fields to run 6.
    const quint64 generation = ++m_generation;
    // Copied because setPeriod() may change the fields during the waits; the three loads and the
    // shown period below must all mean the same range.
    const QDateTime start = m_startDateTime;
    const QDateTime end = m_endDateTime;
    // Shared ownership lets each load and its error callback write here for as long as they run.
    auto figures = std::make_shared<Figures>();
    // Figures of another period, or none yet, are not shown while this one loads.
    if (m_loadState != LoadState::State_Success || m_shownStart != start || m_shownEnd != end) {
        m_loadState = LoadState::State_Loading;
        Q_EMIT loadStateChanged();
    }
    // Called after the load state is settled and before any request goes out.
    onRefreshStarted();
    // All three are on the wire before any is awaited.
    QCoro::Task<void> lessons = loadLessonData(start, end, figures);
    QCoro::Task<void> hours = loadLessonHourData(start, end, figures);
    QCoro::Task<void> income = loadSubscriptionIncome(start, end, figures);
    // The tasks already run side by side, so the waits take about as long as the slowest load, not
    // the sum of the three.
    co_await std::move(lessons);
    co_await std::move(hours);
    co_await std::move(income);
    // Ended whichever refresh saw it: a newer one may not have asked yet.
    if (figures->sessionEnded)
        PageRequest::handleException(*figures->sessionEnded);
    if (!self || generation != m_generation)
        co_return;
    // One failed load fails the whole refresh, because mixing new figures with missing ones would
    // show wrong totals. The fields and the shown period keep their earlier values.
    if (figures->failed) {
        m_loadState = LoadState::State_Error;
    } else {
        apply(*figures);
        // Recorded only on success, so a later refresh of the same period can keep these figures
        // on screen while it loads, and one for another period switches to loading.
        m_shownStart = start;
        m_shownEnd = end;
        m_loadState = LoadState::State_Success;
    }
    // Sent on success and failure alike; listeners read m_loadState to tell which it was.
    Q_EMIT redraw();
}

QCoro::Task<void> BaseStatisticsViewLogic::onRefresh()
{
    QPointer<BaseStatisticsViewLogic> self(this);
    // refreshData() also returns early when signed out or overtaken by a newer run; the finish
    // signal still follows, so whoever waits for it is not left hanging.
    co_await refreshData();
    if (self)
        Q_EMIT refreshFinished();
}

QCoro::Task<void> BaseStatisticsViewLogic::loadLessonData(QDateTime start, QDateTime end,
                                                          std::shared_ptr<Figures> into)
{
    // Held weakly and tested again after each wait, as the cache may be destroyed in between.
    QPointer<NewLessonDateSource> cache = NewLessonDateSource::to();
    // No cache is not counted as a failure: the lesson lists just stay empty.
    if (!cache)
        co_return;
    try {
        // At a cold start the cache announces "refresh_home" from inside its first load,
        // before it takes range loads: join that load so this range is not skipped.
        if (cache->needFirstLoad() && cache->isFirstLoadRunning())
            co_await cache->loadData();
        if (!cache)
            co_return;
        co_await cache->loadLessonForStatistics(start, end);
    } catch (...) {
        // Recorded instead of rethrown, so refreshData() still waits for the other two loads and
        // sees the failure in the shared figures.
        into->fail(std::current_exception());
        co_return;
    }
    if (!cache)
        co_return;
    // The period's thousands of lessons are expanded and read on a thread of their own.
    auto reading = cache->withVisibleAppointments(start.date(), end.date(), [readAt = now()](QList<Appointment> visible) {
        LessonLists lists;
        for (const Appointment &appointment : visible) {
            const NewLessonEntity lesson = NewLessonDateSource::convertAppointmentToObject(appointment);
            lists.all.append(lesson);
            // State 1 is completed and 3 is leave. State 0 is split by start time against readAt,
            // taken once for the whole batch: with readAt 10:00, a 10:30 lesson is upcoming, while
            // 9:00 or exactly 10:00 is overdue. Other states appear only in the full list.
            switch (lesson.states) {
            case 1:
                lists.completed.append(lesson);
                break;
            case 3:
                lists.leave.append(lesson);
                break;
            case 0:
                (lesson.startTime > readAt ? lists.upcoming : lists.overdue).append(lesson);
                break;
            default:
                break;
            }
        }
        return lists;
    });
    into->lessons = co_await std::move(reading);
}

QCoro::Task<void> BaseStatisticsViewLogic::loadLessonHourData(QDateTime start, QDateTime end,
                                                              std::shared_ptr<Figures> into)
{
    QString path = statisticsPath;
    // A failure may reach both this callback and the catch below; recording it twice does no harm,
    // since fail() only sets a flag and keeps the first ended session.
    RequestClient::PostOptions options{.data = StatisticsService::periodBody(start, end),
                                       .onError = [into](const ApiException &failure) { into->fail(failure); }};
    std::optional<QJsonValue> reply;
    try {
        reply = co_await RequestClient::instance().post(std::move(path), std::move(options));
    } catch (...) {
        into->fail(std::current_exception());
    }
    // Either the failure is already recorded, or there was no data and the figures stay at zero.
    if (!reply)
        co_return;
    // The first entry is the leave reason and the second the absence reason. Both are looked up
    // here and copied into the worker's lambda; a list that is too short gives an empty text,
    // which matches no row.
    const QList<UnSignedReasonItem> reasons = UnSignedReasonList();
    // A period's thousands of rows are read and sorted on a thread of their own.
    auto reading = WorkerThread::run([data = std::move(*reply),
                                      leaveReason = reasons.value(0, UnSignedReasonItem(QString())).reason,
                                      absentReason = reasons.value(1, UnSignedReasonItem(QString())).reason] {
        WorkerThread::noteRead("statistics period");
        return statisticsHourFiguresOf(data, leaveReason, absentReason);
    });
    std::optional<Figures> read;
    try {
        read = co_await std::move(reading);
    } catch (...) {
        into->fail(std::current_exception());
        co_return;
    }
    // An empty result is a reply without figures, not a failure, so the zeros remain.
    if (!read)
        co_return;
    // Moved field by field: the shared object also holds the lessons, the income and the failure
    // flag written by the other loads, and assigning the whole of it would wipe them.
    into->memberStatistics = std::move(read->memberStatistics);
    into->paymentStatistics = std::move(read->paymentStatistics);
    into->signData = read->signData;
    into->lessonMemberData = std::move(read->lessonMemberData);
    into->signedRows = std::move(read->signedRows);
    into->unsignedRows = std::move(read->unsignedRows);
    into->leaveRows = std::move(read->leaveRows);
    into->absentRows = std::move(read->absentRows);
    into->otherRows = std::move(read->otherRows);
}

// Runs on the worker thread, so it works from its arguments alone and touches none of the object's
// fields.
std::optional<BaseStatisticsViewLogic::Figures> BaseStatisticsViewLogic::statisticsHourFiguresOf(
    const QJsonValue &data, const QString &leaveReason, const QString &absentReason)
{
    // As the client reads a reply's data: none is no figures; unreadable fails the load.
    if (data.isNull() || data.isUndefined())
        return std::nullopt;
    std::optional<StatisticsResponseV3Entity> reply;
    {
        const JsonRead::RepeatedTimes repeatedTimes;
        reply = data.isArray() ? JsonConvert::fromJsonAsT<StatisticsResponseV3Entity>(data)
                               : JsonConvert::convert<StatisticsResponseV3Entity>(data);
    }
    if (!reply)
        return std::nullopt;
    Figures read;
    read.memberStatistics = reply->memberStatistics.value_or(QList<StatisticsResponseV3MemberStatistics>{});
    read.paymentStatistics = reply->paymentStatistics;
    const Rows rows = reply->lessonMemberData.value_or(Rows{});
    StatisticsStudentSignData &counts = read.signData;
    // Each row goes to the full list and to either signed or unsigned; an unsigned one also goes
    // to exactly one of leave, absent or other. Ten rows with six signed, one leave and one absent
    // give unsigned 4 and other 2, so the three parts add up to the unsigned count.
    for (const StatisticsResponseV3LessonMemberData &row : rows) {
        read.lessonMemberData.append(row);
        if (row.state == 1) {
            read.signedRows.append(row);
            ++*counts.signCount;
            continue;
        }
        read.unsignedRows.append(row);
        ++*counts.unsignCount;
        const QString reason = statisticsReasonOf(row);
        // The empty check matters: a row without a reason would otherwise equal a configured
        // reason that is itself empty and be counted as leave.
        if (!reason.isEmpty() && reason == leaveReason) {
            read.leaveRows.append(row);
            ++*counts.leaveCount;
        } else if (!reason.isEmpty() && reason == absentReason) {
            read.absentRows.append(row);
            ++*counts.absentCount;
        } else {
            read.otherRows.append(row);
            ++*counts.otherCount;
        }
    }
    return read;
}

QCoro::Task<void> BaseStatisticsViewLogic::loadSubscriptionIncome(QDateTime start, QDateTime end,
                                                                  std::shared_ptr<Figures> into)
{
    QString path = incomePath;
    RequestClient::PostOptions options{.data = StatisticsService::periodBody(start, end),
                                       .onError = [into](const ApiException &failure) { into->fail(failure); }};
    std::optional<QJsonObject> reply;
    try {
        reply = co_await RequestClient::instance().post<QJsonObject>(std::move(path), std::move(options));
    } catch (...) {
        into->fail(std::current_exception());
    }
    if (!reply)
        co_return;
    // A missing or unreadable amount counts as 0 and does not fail the refresh; the text "1280.50"
    // gives 1280.5.
    into->subscriptionIncome = statisticsNumberOf(reply->value(u"totalIncome")).value_or(0.0);
    // Read as a double first, because converting one outside int's range is undefined. A count of
    // 12 stays 12, 1e12 becomes 0, and NaN fails the comparison and becomes 0 too.
    const double count = statisticsNumberOf(reply->value(u"count")).value_or(0.0);
    // A count beyond any real number of subscriptions is not one.
    into->subscriptionCount = std::abs(count) < 1e9 ? int(count) : 0;
}

void BaseStatisticsViewLogic::apply(const Figures &figures)
{
    // Copies everything without waiting in between, so a view never sees two loads mixed. It emits
    // nothing: the caller sends redraw() once the load state is set as well.
    m_allLessons = figures.lessons.all;
    m_completedLessons = figures.lessons.completed;
    m_upcomingLessons = figures.lessons.upcoming;
    m_overdueLessons = figures.lessons.overdue;
    m_leaveLessons = figures.lessons.leave;
    m_memberStatistics = figures.memberStatistics;
    m_paymentStatistics = figures.paymentStatistics;
    m_subscriptionIncome = figures.subscriptionIncome;
    m_subscriptionCount = figures.subscriptionCount;
    m_studentSignData = figures.signData;
    m_lessonMemberData = figures.lessonMemberData;
    m_signedMemberData = figures.signedRows;
    m_unsignedMemberData = figures.unsignedRows;
    m_leaveMemberData = figures.leaveRows;
    m_absentMemberData = figures.absentRows;
    m_otherMemberData = figures.otherRows;
}

void BaseStatisticsViewLogic::clearFigures()
{
    // Raised first, so a load still running for the account that just left cannot put its figures
    // back.
    ++m_generation;
    apply(Figures{});
    m_loadState = LoadState::State_Success;
    // An unset shown period matches no real one, so the next refresh goes through the loading
    // state.
    m_shownStart = {};
    m_shownEnd = {};
    // apply() has just filled these optionals with zeros and empty lists, which would read as
    // loaded but empty. Resetting them marks the figures as not there at all.
    m_studentSignData.reset();
    m_lessonMemberData.reset();
    m_signedMemberData.reset();
    m_unsignedMemberData.reset();
    m_leaveMemberData.reset();
    m_absentMemberData.reset();
    m_otherMemberData.reset();
    Q_EMIT redraw();
}

void BaseStatisticsViewLogic::openRoute(const QString &route, const QVariantMap &args)
{
    // The page's result is ignored; onClickLessonItem() pushes by itself because it needs the
    // result. Without a navigator the click does nothing.
    if (auto *navigator = locate<RouteNavigator>())
        navigator->push(route, args);
}

QCoro::Task<void> BaseStatisticsViewLogic::onClickLessonItem(int lessonType)
{
    // A tap that lands while the view is scrolling is dropped.
    if (isScrolling())
        co_return;
    qInfo().noquote() << QStringLiteral("点击了课程 ") + QString::number(lessonType);
    auto *navigator = locate<RouteNavigator>();
    if (!navigator)
        co_return;
    QPointer<BaseStatisticsViewLogic> self(this);
    QVariantMap args{{QStringLiteral("lessonType"), lessonType},
                     {QStringLiteral("startDateTime"), m_startDateTime},
                     {QStringLiteral("endDateTime"), m_endDateTime},
                     {QStringLiteral("lessonMemberData"), QVariant::fromValue(m_lessonMemberData.value_or(Rows{}))}};
    QString route = QStringLiteral("/statisticsLessonListPageWidget");
    auto page = navigator->push(std::move(route), std::move(args));
    // Waits until the opened page closes, which may be long after this object is gone, hence the
    // check of self below.
    const QVariant result = co_await std::move(page);
    // The type is checked as well, since a QVariant holding some non-empty string also converts to
    // true. Only a real boolean true reloads the figures.
    if (self && result.typeId() == QMetaType::Bool && result.toBool())
        refreshData();
}

void BaseStatisticsViewLogic::onClickAttendanceItem(int index)
{
    const auto texts = L();
    const QList<UnSignedReasonItem> reasons = UnSignedReasonList();
    const QString leave = reasons.value(0, UnSignedReasonItem(QString())).reason;
    const QString absent = reasons.value(1, UnSignedReasonItem(QString())).reason;
    // Points at the chosen field to avoid copying the rows. It stays null for an unknown index,
    // and the optional behind it is unset before the first successful load and after a logout.
    const std::optional<Rows> *rows = nullptr;
    QString title;
    // state and reason stay invalid unless a case sets them. Card 0 passes neither, cards 1 and 2
    // pass only a state, 3 and 4 pass state 0 with their reason, and 5 passes state 0 without one.
    QVariant state;
    QVariant reason;
    switch (index) {
    case 0:
        rows = &m_lessonMemberData;
        title = texts->statAttendanceData();
        break;
    case 1:
        rows = &m_signedMemberData;
        title = texts->statSigned();
        state = 1;
        break;
    case 2:
        rows = &m_unsignedMemberData;
        title = texts->statUnsigned();
        state = 0;
        break;
    case 3:
        rows = &m_leaveMemberData;
        title = texts->excelStateLeave();
        state = 0;
        reason = leave;
        break;
    case 4:
        rows = &m_absentMemberData;
        title = texts->unsignReasonAbsent();
        state = 0;
        reason = absent;
        break;
    case 5:
        rows = &m_otherMemberData;
        title = texts->statOther();
        state = 0;
        break;
    default:
        break;
    }
    // An unknown card, figures not loaded and an empty list all end in the same message, so the
    // dereference below has rows to work with.
    if (!rows || !*rows || (*rows)->isEmpty()) {
        showToast(texts->statNoData());
        return;
    }
    openRoute(QStringLiteral("/StudentSignDataPage"),
              {{QStringLiteral("list"), QVariant::fromValue(**rows)},
               {QStringLiteral("title"), title},
               {QStringLiteral("subTitle"), periodSubTitle()},
               {QStringLiteral("state"), state},
               {QStringLiteral("reason"), reason},
               {QStringLiteral("startDateTime"), m_startDateTime},
               {QStringLiteral("endDateTime"), m_endDateTime}});
}

void BaseStatisticsViewLogic::onClickLessonHour(int index)
{
    // 10 stands for the complete list; other values are positions in m_memberStatistics. The
    // argument keys here are spelled startDatetime and endDatetime, unlike startDateTime
    // elsewhere, and a lookup by key is case-sensitive.
    if (index == 10) {
        openRoute(QStringLiteral("/statisticsLessonHourList"),
                  {{QStringLiteral("startDatetime"), m_startDateTime}, {QStringLiteral("endDatetime"), m_endDateTime}});
        return;
    }
    // The rows may have changed since the card was drawn.
    if (index < 0 || index >= m_memberStatistics.size())
        return;
    const StatisticsResponseV3MemberStatistics &row = m_memberStatistics.at(index);
    // A missing id or name is passed as an empty string, but a missing total as an invalid
    // QVariant, so that unknown is not taken for 0.
    openRoute(QStringLiteral("/MemberLessonRecordPage"),
              {{QStringLiteral("memberId"), row.memberId.value_or(QString())},
               {QStringLiteral("startDatetime"), m_startDateTime},
               {QStringLiteral("endDatetime"), m_endDateTime},
               {QStringLiteral("memberName"), row.name.value_or(QString())},
               {QStringLiteral("totalLessonHour"), row.num ? QVariant(*row.num) : QVariant()}});
}

void BaseStatisticsViewLogic::onClickPriceItem(int priceIndex)
{
    const auto texts = L();
    if (priceIndex == 5) {
        openRoute(QStringLiteral("/StatisticsConsumeIncomeDetail"),
                  {{QStringLiteral("title"), texts->statConsumedIncome()},
                   {QStringLiteral("subTitle"), periodSubTitle()},
                   {QStringLiteral("startDateTime"), m_startDateTime},
                   {QStringLiteral("endDateTime"), m_endDateTime}});
        return;
    }
    QString title;
    int type = 0;
    // Several cards share a list: 0 opens type 0, 1 and 3 open type 1, 2 and 4 open type 2. Card 5
    // was handled above with its own page, and any other index opens nothing.
    switch (priceIndex) {
    case 0:
        title = texts->statFlow();
        break;
    case 1:
    case 3:
        title = texts->mineIncomeTitle();
        type = 1;
        break;
    case 2:
    case 4:
        title = texts->statRefund();
        type = 2;
        break;
    default:
        return;
    }
    openRoute(QStringLiteral("/statisticsLessonPriceList"),
              {{QStringLiteral("title"), title},
               {QStringLiteral("subTitle"), periodSubTitle()},
               {QStringLiteral("type"), type},
               {QStringLiteral("startDateTime"), m_startDateTime},
               {QStringLiteral("endDateTime"), m_endDateTime}});
}

void BaseStatisticsViewLogic::onClickSubscriptionIncome()
{
    // This route gets its period as milliseconds since the epoch, while the other handlers pass
    // QDateTime values.
    openRoute(QStringLiteral("/SubscriptionIncomePage"),
              {{QStringLiteral("startDatetime"), m_startDateTime.toMSecsSinceEpoch()},
               {QStringLiteral("endDatetime"), m_endDateTime.toMSecsSinceEpoch()},
               {QStringLiteral("subTitle"), periodSubTitle()}});
}
