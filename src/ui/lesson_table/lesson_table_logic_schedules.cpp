// The timetable controller's start, its listeners, the schedules and the rest bands.
#include "ui/lesson_table/lesson_table_logic.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/app/timetable_prefs.h"
#include "core/eventbus/event_names.h"
#include "core/http/api_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/service/figure_reads.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/rest_time_service.h"
#include "core/service/schedule_service.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "ui/lesson_table/lesson_table_logging.h"
#include "ui/lesson_table/lesson_table_setting_page.h"

#include <QPointer>
#include <QTimer>

namespace {
// Does nothing when no lesson cache is registered, so callers need no check of their own.
// onLogout() passes an empty optional to drop the choice.
void setCacheSchedule(const std::optional<QString> &id)
{
    if (auto *cache = NewLessonDateSource::to())
        cache->setScheduleId(id);
}
} // namespace

// acquireLogic() in the page calls this once, straight after registering the controller. The
// schedule list and the rest bands are started here but not awaited, so onInit() returns while
// their requests are still out and each asks for its own redraw when it ends.
void LessonTableLogic::onInit()
{
    m_headerDateText = titleText(m_currentDate);
    initLessonTableSetting();
    if (isSignedIn()) {
        auto *storage = locate<StorageService>();
        // A missing storage service reads like an empty entry: nothing is remembered, and
        // loadScheduleList() picks the schedule.
        const QString stored = storage ? storage->getString(TimetablePrefs::currentScheduleId) : QString();
        // The first load already asks for the remembered schedule.
        if (!stored.isEmpty())
            setCacheSchedule(stored);
        loadScheduleList();
        loadStudentCount();
        loadRestTimeRegions();
    } else {
        showLocalDefaultSchedule();
        Q_EMIT refreshRequested(scheduleListId);
    }
    loadPendingBookingCount();

    // The handlers hold a bare this, which is why onClose() has to drop them while the controller
    // still exists.
    m_events.on(Events::onLogin, [this](const QVariant &) { onLogin(); });
    m_events.on(Events::onLogout, [this](const QVariant &) { onLogout(); });
    m_events.on(Events::refreshHome, [this](const QVariant &) { Q_EMIT refreshRequested(sfCalendarId); });
    m_events.on(Events::refreshBookingCount, [this](const QVariant &) { loadPendingBookingCount(); });
    m_events.on(Events::abtestUpdated, [this](const QVariant &) { Q_EMIT refreshRequested(aiScheduleEntryId); });
    FigureReads::instance().follow(this, FigureReads::Figure::students, m_clock);
}

// Undoes the two registrations made in onInit(): the event handlers and the following of the
// student figure, which is keyed by this.
void LessonTableLogic::onClose()
{
    m_events.clear();
    FigureReads::instance().unfollow(this);
}

void LessonTableLogic::setDrawerShown(bool shown)
{
    FigureReads::instance().setShown(this, shown);
}

// The order matters at the end. loadScheduleList() is awaited because it settles which schedule id
// the cache holds; loading the lessons sooner would ask for them under whatever id was there
// before. The other loads do not depend on it and run alongside.
QCoro::Task<void> LessonTableLogic::onLogin()
{
    QPointer<LessonTableLogic> self(this);
    // The sign-in prompt gives way to the calendar at once.
    Q_EMIT refreshRequested(sfCalendarId);
    // Another tutor's count, or the signed-out 0, is not this one's.
    m_studentCount.reset();
    loadStudentCount();
    loadPendingBookingCount();
    loadRestTimeRegions();
    co_await loadScheduleList();
    if (!self)
        co_return;
    // Reached after a failed list as well, since loadScheduleList() reports no result. The cache
    // then loads with the id it already had.
    if (auto *cache = NewLessonDateSource::to())
        cache->loadData();
}

// Puts the controller back to its signed-out state in one go, without awaiting anything. The three
// refreshes stand last so that whoever redraws reads the cleared bands, counts and cache.
void LessonTableLogic::onLogout()
{
    showLocalDefaultSchedule();
    m_scheduleListFailed = false;
    setCacheSchedule(std::nullopt);
    m_restTimeRegions.clear();
    // A count still coming is the last account's.
    FigureReads::instance().forget();
    // Set to 0 and not reset, because refresh() takes an empty count as one that still has to be
    // loaded.
    m_studentCount = 0;
    setPendingBookingCount(0);
    // Left in place, the id would be handed to the cache by the next onInit() and looked up in the
    // next account's list.
    if (auto *storage = locate<StorageService>())
        storage->remove(TimetablePrefs::currentScheduleId);
    if (auto *cache = NewLessonDateSource::to())
        cache->clearData();
    Q_EMIT refreshRequested(scheduleListId);
    Q_EMIT refreshRequested(sfCalendarId);
    Q_EMIT refreshRequested(floatingActionButtonId);
}

// An invalid or null result means there is nothing to apply, and the settings stay as they are.
// Otherwise the settings are applied first, then the rest bands are read again, and the calendar
// and add button are redrawn after a short pause.
QCoro::Task<void> LessonTableLogic::customLessonTableSetting()
{
    QPointer<LessonTableLogic> self(this);
    const QVariant result = co_await LessonTableSettingPage::open();
    if (!self || !result.isValid() || result.isNull())
        co_return;
    applyLessonTableSetting(result.toMap());
    co_await loadRestTimeRegions();
    if (!self)
        co_return;
    // The pause is this controller's timer, gone with it: a task sleeping through it would be
    // left suspended when the controller goes first.
    QTimer::singleShot(settingsRedrawDelayMs, this, [this] {
        Q_EMIT refreshRequested(sfCalendarId);
        Q_EMIT refreshRequested(floatingActionButtonId);
    });
}

// Chooses the schedule in this order: the remembered id if the list still has it, then the first
// one marked as default, then the first of the list. With A, B (default) and C, a stored C keeps
// C, a stored id that is no longer listed gives B, and with no default marked it gives A.
QCoro::Task<void> LessonTableLogic::loadScheduleList()
{
    QPointer<LessonTableLogic> self(this);
    ScheduleService service;
    const QList<ScheduleEntity> list = co_await service.getScheduleList();
    if (!self)
        co_return;
    auto *storage = locate<StorageService>();
    if (list.isEmpty()) {
        // A failed request: show the local default, but keep the remembered schedule and
        // the cache's, so one bad answer does not lose the tutor's choice.
        showLocalDefaultSchedule();
        m_scheduleListFailed = true;
        Q_EMIT refreshRequested(scheduleListId);
        co_return;
    }
    m_scheduleListFailed = false;
    m_scheduleList = list;
    const QString stored = storage ? storage->getString(TimetablePrefs::currentScheduleId) : QString();
    if (!stored.isEmpty()) {
        for (const ScheduleEntity &schedule : std::as_const(m_scheduleList)) {
            // An id without a value never equals the stored string, so such a schedule is passed
            // over here.
            if (schedule.id == stored) {
                m_currentSchedule = schedule;
                // Storage already holds this id, so only the cache has to be told.
                setCacheSchedule(schedule.id);
                Q_EMIT refreshRequested(scheduleListId);
                co_return;
            }
        }
    }
    auto chosen = std::find_if(m_scheduleList.cbegin(), m_scheduleList.cend(),
                               [](const ScheduleEntity &schedule) { return schedule.isDefault; });
    // first() needs a non-empty list, which the early return above guarantees.
    m_currentSchedule = chosen != m_scheduleList.cend() ? *chosen : m_scheduleList.first();
    rememberSchedule(*m_currentSchedule);
    Q_EMIT refreshRequested(scheduleListId);
}

// Keeps storage and cache on the same schedule. One without an id is stored as an empty string,
// which onInit() and loadScheduleList() read as nothing remembered.
void LessonTableLogic::rememberSchedule(const ScheduleEntity &schedule)
{
    if (auto *storage = locate<StorageService>())
        storage->setString(TimetablePrefs::currentScheduleId, schedule.id.value_or(QString()));
    setCacheSchedule(schedule.id);
}

// True means the schedule is now the current one; asking for the one already shown returns true
// without a reload. When signed in, the lessons are loaded before any state here changes. When
// signed out, the cache gets the id and its refresh is started without waiting.
QCoro::Task<bool> LessonTableLogic::switchSchedule(ScheduleEntity schedule)
{
    if (m_currentSchedule && m_currentSchedule->id == schedule.id)
        co_return true;
    QPointer<LessonTableLogic> self(this);
    // A switch that cannot load keeps the schedule and the lessons shown.
    if (auto *cache = NewLessonDateSource::to(); cache && isSignedIn()) {
        LoadingScope loading(L()->commonLoading());
        auto switching = cache->switchSchedule(schedule.id);
        const bool switched = co_await std::move(switching);
        loading.end();
        // m_currentSchedule and the stored id have not been touched yet, so a failed load leaves
        // nothing to undo here.
        if (!self || !switched)
            co_return false;
    } else if (cache) {
        cache->setScheduleId(schedule.id);
        cache->refresh();
    }
    showSchedule(schedule);
    co_return true;
}

// Changes the choice and asks for the redraws, but loads no lessons: that is left to the caller.
// deleteSchedule() uses it directly when the switch has failed.
void LessonTableLogic::showSchedule(const ScheduleEntity &schedule)
{
    m_currentSchedule = schedule;
    rememberSchedule(schedule);
    Q_EMIT refreshRequested(scheduleListId);
    Q_EMIT refreshRequested(sfCalendarId);
}

// Adds the new schedule to the list without making it current. Failures are reported here, so the
// caller needs only the result.
QCoro::Task<bool> LessonTableLogic::createSchedule(QString name, qint64 color)
{
    QPointer<LessonTableLogic> self(this);
    const auto texts = L();
    try {
        ScheduleService service;
        const std::optional<ScheduleEntity> created = co_await service.createSchedule(name, color);
        if (!self)
            co_return false;
        if (!created) {
            LoadingOverlay::notifyError(texts->scheduleCreateFailed());
            co_return false;
        }
        m_scheduleList.append(*created);
        Q_EMIT refreshRequested(scheduleListId);
        LoadingOverlay::notifySuccess(texts->scheduleCreateSuccess());
        co_return true;
    } catch (const ApiException &failure) {
        const QString message = failure.msg().value_or(QString());
        // Reaching the limit gets a toast and not an error. The server's own words come first; the
        // local text with scheduleLimit stands in only when they are empty.
        if (failure.code() == scheduleLimitCode) {
            if (LoadingOverlay *overlay = LoadingOverlay::find())
                overlay->showToast(message.isEmpty() ? texts->scheduleLimitToast(scheduleLimit) : message);
        } else {
            LoadingOverlay::notifyError(message.isEmpty() ? texts->scheduleCreateFailed() : message);
        }
    } catch (...) {
        // Catching the rest as well means the caller gets false and not an exception.
        LoadingOverlay::notifyError(texts->scheduleCreateFailed());
    }
    co_return false;
}

// The local name changes only once the service has accepted it. No message is shown here on
// failure, just the false result.
QCoro::Task<bool> LessonTableLogic::renameSchedule(QString id, QString name)
{
    QPointer<LessonTableLogic> self(this);
    ScheduleService service;
    const bool renamed = co_await service.updateSchedule(id, name);
    if (!self || !renamed)
        co_return renamed;
    for (ScheduleEntity &schedule : m_scheduleList)
        if (schedule.id == id)
            schedule.name = name;
    // m_currentSchedule is a copy and not a reference into m_scheduleList, so it has to be renamed
    // separately.
    if (m_currentSchedule && m_currentSchedule->id == id)
        m_currentSchedule->name = name;
    Q_EMIT refreshRequested(scheduleListId);
    co_return true;
}

QCoro::Task<bool> LessonTableLogic::deleteSchedule(QString id)
{
    QPointer<LessonTableLogic> self(this);
    const auto texts = L();
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showLoading(texts->commonDeleting());
    ScheduleService service;
    const bool deleted = co_await service.deleteSchedule(id);
    // Looked up again because the overlay may have changed during the wait. It is dismissed before
    // the check on self, so the spinner goes even if the controller has gone.
    LoadingOverlay *overlay = LoadingOverlay::find();
    if (overlay)
        overlay->dismiss();
    if (!self)
        co_return deleted;
    if (!deleted) {
        if (overlay)
            overlay->showError(texts->commonDeleteFailed());
        co_return false;
    }
    // Taken now, because switchSchedule() below replaces m_currentSchedule.
    const bool wasCurrent = m_currentSchedule && m_currentSchedule->id == id;
    m_scheduleList.removeIf([&id](const ScheduleEntity &schedule) { return schedule.id == id; });
    if (wasCurrent && !m_scheduleList.isEmpty()) {
        // The same preference as in loadScheduleList(): deleting the current B from A, B and C
        // (default) moves on to C, or to A if none is marked.
        auto next = std::find_if(m_scheduleList.cbegin(), m_scheduleList.cend(),
                                 [](const ScheduleEntity &schedule) { return schedule.isDefault; });
        const ScheduleEntity shown = next != m_scheduleList.cend() ? *next : m_scheduleList.first();
        auto switching = switchSchedule(shown);
        const bool switched = co_await std::move(switching);
        // The deletion itself has succeeded, so the answer is true even without a controller.
        if (!self)
            co_return true;
        // The deleted schedule cannot stay shown: the next one is, with its load's error.
        if (!switched) {
            showSchedule(shown);
            if (auto *cache = NewLessonDateSource::to())
                cache->refresh();
        }
    }
    Q_EMIT refreshRequested(scheduleListId);
    if (overlay)
        overlay->showSuccess(texts->commonDeleted());
    co_return true;
}

QCoro::Task<void> LessonTableLogic::loadRestTimeRegions()
{
    QPointer<LessonTableLogic> self(this);
    const QString token = userToken();
    if (token.isEmpty()) {
        m_restTimeRegions.clear();
        Q_EMIT refreshRequested(sfCalendarId);
        co_return;
    }
    try {
        RestTimeService service;
        const QList<TeacherRestTimeEntity> restTimes = co_await service.getRestTimes();
        if (!self)
            co_return;
        // A sign-out or another sign-in while waiting: these bands are not the tutor's now.
        const QString now = userToken();
        m_restTimeRegions.clear();
        if (!now.isEmpty() && now == token)
            for (const TeacherRestTimeEntity &restTime : restTimes)
                m_restTimeRegions << restTimeRegion(restTime);
        Q_EMIT refreshRequested(sfCalendarId);
    } catch (const std::exception &error) {
        // The bands are cleared only after an answer has come, so a failed request leaves those on
        // screen as they were.
        qCWarning(lcTimetable).noquote() << "[LessonTableLogic] loadRestTimeRegions error: " << error.what();
    }
}

// Also makes up for earlier loads that failed: a schedule list marked as failed and a student
// count still unset are started again. Only the lessons are awaited, so the page's retry spinner
// lasts as long as their reload.
QCoro::Task<void> LessonTableLogic::refresh()
{
    if (m_scheduleListFailed && isSignedIn())
        loadScheduleList();
    if (!m_studentCount && isSignedIn())
        loadStudentCount();
    if (auto *cache = NewLessonDateSource::to())
        co_await cache->refresh();
}

// Updates nothing itself; the reload hangs on Events::onLogin, which onInit() ties to onLogin().
QCoro::Task<void> LessonTableLogic::signIn()
{
    if (auto *users = locate<UserStateService>())
        co_await users->login();
}
