// The timetable controller's taps, drags and navigation.
#include "ui/lesson_table/lesson_table_logic.h"

#include "core/app/clock.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/calendar/calendar_controller.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_action.h"
#include "core/l10n/app_localizations.h"
#include "core/service/lesson_change_api.h"
#include "core/service/lesson_change_words.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "ui/ai_schedule/ai_schedule_page.h"
#include "ui/lesson/add_lesson/add_lesson_page.h"
#include "ui/dialog/picker_sheet.h"
#include "ui/routers/navigator.h"

#include <QJsonObject>
#include <QTimer>

namespace {
void tableLogicNavigationShowError(const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showError(text);
}

// An occurrence drawn from a series, or the series itself: what the server cannot move by id.
bool isSeries(const Appointment &record)
{
    return !record.recurrenceRule.isEmpty() && !record.isChangedOccurrence();
}
} // namespace

QDateTime LessonTableLogic::roundToFiveMinutes(const QDateTime &time)
{
    const QTime clock = time.time();
    const int minutes = (clock.minute() + 2) / 5 * 5;
    return QDateTime(time.date(), QTime(clock.hour(), 0)).addSecs(qint64(minutes) * 60);
}

void LessonTableLogic::setHeaderDate(const QDateTime &date)
{
    m_headerDateText = titleText(date);
    Q_EMIT refreshRequested(titleDateTimeTextId);
}

void LessonTableLogic::onSlideCalendarView(const QList<QDate> &visibleDates)
{
    if (visibleDates.isEmpty())
        return;
    // The schedule's list names the month at its top: its middle may lie in the next month's
    // picture under a few of this month's rows.
    const QDate shown = m_currentView == CalendarViewType::Schedule ? visibleDates.first()
                                                                     : visibleDates.at(visibleDates.size() / 2);
    const QString text = titleText(QDateTime(shown, QTime(0, 0)));
    if (text == m_headerDateText)
        return;
    m_headerDateText = text;
    // After the frame that reported the change has been drawn.
    QPointer<LessonTableLogic> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            Q_EMIT self->refreshRequested(titleDateTimeTextId);
    });
}

QCoro::Task<void> LessonTableLogic::selectDateTime(QPointer<QWidget> context)
{
    QPointer<LessonTableLogic> self(this);
    QDateTime initial = m_currentDate;
    QString title;
    QDateTime first = PickerSheet::defaultFirstDate;
    QDateTime last = PickerSheet::defaultLastDate;
    const std::optional<QDateTime> picked = co_await PickerSheet::showDatePickerSheet(
        context, std::move(initial), std::move(title), std::move(first), std::move(last));
    if (!self || !picked)
        co_return;
    m_currentDate = *picked;
    setHeaderDate(*picked);
    m_calendarController->setDisplayDate(*picked);
    m_calendarController->setSelectedDate(*picked);
}

void LessonTableLogic::backToday()
{
    const QDateTime now = m_clock.now();
    m_currentDate = now;
    setHeaderDate(now);
    m_calendarController->setDisplayDate(now);
}

void LessonTableLogic::onClickCalendarView(const CalendarTapDetails &details)
{
    using Target = CalendarTapDetails::Target;
    if (details.target == Target::Header)
        return;
    m_tappedLesson.reset();
    const QDateTime date = details.date.isValid() ? details.date : m_clock.now();
    const auto firstLesson = [&details]() -> std::optional<Appointment> {
        if (details.appointments.isEmpty() || !NewLessonDateSource::lessonOf(details.appointments.first()))
            return std::nullopt;
        return details.appointments.first();
    };

    if (m_currentView == CalendarViewType::Month) {
        // The weekday row names no day.
        if (details.target == Target::ViewHeader)
            return;
        if (details.target != Target::Appointment) {
            if (!m_monthShowsAgenda)
                Q_EMIT monthDayListRequested(details.appointments, date.date());
            m_currentDate = date;
            return;
        }
        m_tappedLesson = firstLesson();
        if (!m_tappedLesson)
            return;
    } else {
        if (details.target == Target::Appointment)
            m_tappedLesson = firstLesson();
        if (!m_tappedLesson) {
            // The tapped slot's outline marks where the new lesson goes; once its page has
            // closed it would only linger like a focus ring.
            if (AddLessonPage *page = openAddLessonPage(date)) {
                QPointer<CalendarController> controller(m_calendarController);
                connect(page, &QObject::destroyed, this, [controller, date] {
                    if (controller && controller->selectedDate() == date)
                        controller->setSelectedDate(QDateTime());
                });
            }
            return;
        }
    }
    if (auto *navigator = locate<RouteNavigator>()) {
        const QVariantMap arguments{{QStringLiteral("lessonId"), m_tappedLesson->id},
                                    {QStringLiteral("selectedDateTime"), m_tappedLesson->start}};
        navigator->push(lessonDetailRoute, arguments);
    }
}

AddLessonPage *LessonTableLogic::openAddLessonPage(const std::optional<QDateTime> &selectedDateTime)
{
    const std::optional<QString> scheduleId = m_currentSchedule ? m_currentSchedule->id : std::nullopt;
    return AddLessonPage::open(selectedDateTime.value_or(m_currentDate), /*showGuide=*/false, scheduleId);
}

QCoro::Task<void> LessonTableLogic::openAiSchedulePage()
{
    QPointer<LessonTableLogic> self(this);
    const bool signedIn = co_await ensureLoginForCreateSchedule();
    if (!self || !signedIn)
        co_return;
    std::optional<QString> scheduleId = m_currentSchedule ? m_currentSchedule->id : std::nullopt;
    co_await AiSchedulePage::open(std::move(scheduleId));
}

QCoro::Task<void> LessonTableLogic::openBookingList()
{
    QPointer<LessonTableLogic> self(this);
    auto *navigator = locate<RouteNavigator>();
    if (!navigator)
        co_return;
    QString route = bookingListRoute;
    QVariantMap arguments;
    co_await navigator->push(std::move(route), std::move(arguments));
    if (self)
        co_await loadPendingBookingCount();
}

void LessonTableLogic::onDragStart(const Appointment &record)
{
    m_dragStartLesson.reset();
    if (NewLessonDateSource::lessonOf(record))
        m_dragStartLesson = record;
}

QCoro::Task<void> LessonTableLogic::onDragEnd(Appointment record, QDateTime dropTime)
{
    QPointer<LessonTableLogic> self(this);
    const std::optional<Appointment> started = m_dragStartLesson;
    const LessonRef dropped = NewLessonDateSource::lessonOf(record);
    NewLessonDateSource *cache = NewLessonDateSource::to();
    if (!started || !dropped || !cache)
        co_return;
    const QDateTime start = roundToFiveMinutes(dropTime);
    const QDateTime end = start.addMSecs(record.start.msecsTo(record.end));
    const bool sameId = record.id == started->id;
    // Reported with the series' own id, the record is the cached series itself: left alone.
    if (sameId && isSeries(*started)) {
        tableLogicNavigationShowError(L()->lessonDragUnsupported());
        co_return;
    }
    // The calendar has already moved the cached record; the drag's start still has the old times.
    const QDateTime oldStart = started->start;
    const QDateTime oldEnd = started->end;
    dropped->startTime = start;
    dropped->endTime = end;

    auto unconfirmed = std::make_shared<bool>(false);
    // The move in words, should its outcome never be known: which lesson, from when to when.
    WriteAction move;
    move.describe(LessonChangeWords::moved({dropped->title.value_or(QString()), {}, oldStart}, start));
    // An earlier change of this lesson is still unsettled: this move waits for it, and is not
    // sent once it turns out to have landed (or stays unknown). Its refusal says so, and the
    // week shows where the service holds the lesson, rather than a failure to retry.
    const bool afterUnsettled = UnsettledWrites::instance().touches(QStringLiteral("lesson:") + started->id);
    if (sameId) {
        QString id = started->id;
        auto request = move.run([&] { return onDragNormalLesson(std::move(id), start, end, unconfirmed); });
        const bool saved = co_await std::move(request);
        if (!self)
            co_return;
        if (*unconfirmed) {
            co_await showDragAsTheServiceHolds();
            co_return;
        }
        NewLessonDateSource::LessonPatch patch;
        patch.startTime = saved ? start : oldStart;
        patch.endTime = saved ? end : oldEnd;
        // A failed move goes back where the server still has the lesson.
        cache->updateLesson(dropped, patch);
        if (!saved && afterUnsettled)
            co_await readDragAgain();
        else if (!saved)
            tableLogicNavigationShowError(L()->lessonDragFailed());
        co_return;
    }

    Appointment occurrence = *started;
    auto request =
        move.run([&] { return onDragRecurrenceLesson(std::move(occurrence), start, end, unconfirmed); });
    const std::optional<NewLessonEntity> created = co_await std::move(request);
    if (!self)
        co_return;
    if (*unconfirmed) {
        co_await showDragAsTheServiceHolds();
        co_return;
    }
    if (!created) {
        cache->restoreOccurrence(dropped, started->id, started->start);
        if (afterUnsettled)
            co_await readDragAgain();
        else
            tableLogicNavigationShowError(L()->lessonDragFailed());
        co_return;
    }
    // The calendar's drop has usually excluded the old start already.
    const LessonRef series = cache->getRecurrenceLessonById(started->id);
    if (!series || !series->exceptionDates || !series->exceptionDates->contains(started->start))
        cache->exceptRecurrenceDatetime(started->id, started->start);
    NewLessonDateSource::LessonPatch patch;
    patch.tempLessonId = created->id;
    patch.startTime = created->startTime;
    patch.endTime = created->endTime;
    cache->updateLesson(dropped, patch);
}

// The move may have been made: the lessons shown are read again from the service, the week
// kept on screen under a spinner until they are in.
QCoro::Task<void> LessonTableLogic::showDragAsTheServiceHolds()
{
    bool read = false;
    {
        LoadingScope looking(L()->errorOutcomeChecking());
        if (auto *cache = NewLessonDateSource::to()) {
            auto again = cache->readAgain();
            read = co_await std::move(again);
        }
    }
    if (auto *overlay = LoadingOverlay::find())
        overlay->showToast(read ? L()->errorOutcomeReloaded() : L()->errorOutcomeUnconfirmed());
}

QCoro::Task<void> LessonTableLogic::readDragAgain()
{
    if (auto *cache = NewLessonDateSource::to()) {
        auto again = cache->readAgain();
        co_await std::move(again);
    }
}

QCoro::Task<bool> LessonTableLogic::onDragNormalLesson(QString id, QDateTime start, QDateTime end,
                                                       std::shared_ptr<bool> unconfirmed)
{
    QJsonObject body{{QStringLiteral("id"), id},
                     {QStringLiteral("startTime"), start.toMSecsSinceEpoch()},
                     {QStringLiteral("endTime"), end.toMSecsSinceEpoch()}};
    auto request = LessonChangeApi::updateFields(std::move(body), std::move(unconfirmed));
    co_return co_await std::move(request);
}

QCoro::Task<std::optional<NewLessonEntity>>
LessonTableLogic::onDragRecurrenceLesson(Appointment started, QDateTime start, QDateTime end,
                                         std::shared_ptr<bool> unconfirmed)
{
    QJsonObject body{
        {QStringLiteral("recurrentLessonId"), started.id},
        {QStringLiteral("needExceptDatetime"), started.start.toMSecsSinceEpoch()},
        {QStringLiteral("newLesson"), QJsonObject{{QStringLiteral("startTime"), start.toMSecsSinceEpoch()},
                                                  {QStringLiteral("endTime"), end.toMSecsSinceEpoch()}}}};
    auto request = LessonChangeApi::exceptAndCreate(std::move(body), true, std::move(unconfirmed));
    co_return co_await std::move(request);
}
