// The lesson detail's deletions: a lesson, a changed occurrence, one occurrence of a series,
// a series from the occurrence shown on, or a whole series.
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"

#include "core/bean/member/member_hour_update.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/service/lesson_change_words.h"
#include "core/l10n/app_localizations.h"
#include "core/service/calendar_sync_service.h"
#include "core/service/exception_reporter.h"
#include "core/service/lesson_change_api.h"
#include "core/service/loading_overlay.h"

namespace {
// A fixed span of 24 hours, 86,400,000 ms, not a calendar day: across a clock change the local
// hour shifts.
constexpr qint64 lessonDetailDeleteDayMs = 24 * 3600 * 1000;

void showDeleteFailed()
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showError(L()->commonDeleteFailed());
}

void showDeleted()
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showSuccess(L()->commonDeleteSuccess());
}

// A deletion in words, should its outcome never be known: the title and the students, and when.
QString lessonDetailDeleteWords(const NewLessonEntity &lesson, const std::optional<QList<LessonMemberStateEntity>> &students,
                                const QDateTime &start)
{
    QStringList names;
    for (const LessonMemberStateEntity &student : students.value_or(QList<LessonMemberStateEntity>()))
        names.append(student.name.value_or(QString()));
    return LessonChangeWords::deleted({lesson.title.value_or(QString()), names, start});
}

// A student billed on a plan used the plan, not hours: there are none to give back.
bool refunded(const LessonMemberStateEntity &student)
{
    // True guarantees that reduceHour is present and above 0, which lets refunds() and
    // deleteLesson() dereference it unchecked. A missing billing type counts as 0, so as not being
    // a plan.
    return student.state && student.billingType.value_or(0) != 1 && student.reduceHour.value_or(0) > 0;
}
} // namespace

// What the finished-lesson dialog lists as given back. It uses the same test as the hour update
// after the deletion; with no student list loaded the result is empty.
QList<MemberRefund> LessonDetailLogic::refunds() const
{
    QList<MemberRefund> refunds;
    for (const LessonMemberStateEntity &student : m_memberStates.value_or(QList<LessonMemberStateEntity>()))
        if (refunded(student))
            refunds.append({student.name.value_or(QString()), *student.reduceHour});
    return refunds;
}

// A series goes to deleteRecurrenceLesson(), which asks its own question. Any other lesson is
// confirmed here, and the cache, the calendar and the hour figures change only after the server
// has accepted the deletion.
QCoro::Task<void> LessonDetailLogic::deleteLesson(QPointer<QWidget> context)
{
    if (!m_curLesson)
        co_return;
    // Turns null if this object is destroyed during a wait, so it is tested after a co_await
    // before members are used again.
    QPointer<LessonDetailLogic> self(this);
    if (m_curLesson->isPatternLesson()) {
        auto deletion = deleteRecurrenceLesson(context);
        co_await std::move(deletion);
        co_return;
    }
    // Taken once before the dialog, so the question asked and the hour update below agree even if
    // m_isFinish changes while waiting.
    const bool finished = m_isFinish;
    std::optional<bool> confirmed;
    if (finished) {
        auto dialog = showDeleteFinishedLessonDialog(context, getLessonTitle(), refunds());
        confirmed = co_await std::move(dialog);
    } else {
        auto dialog = showDeleteLessonDialog(context);
        confirmed = co_await std::move(dialog);
    }
    // A dismissed dialog (no value) and a plain "no" both stop here.
    if (!self || confirmed != true || !m_curLesson)
        co_return;
    auto request = deleteLessonNew();
    const bool deleted = co_await std::move(request);
    if (!self)
        co_return;
    if (!deleted) {
        deleteNotDone();
        co_return;
    }
    showDeleted();
    if (m_lessonCache)
        m_lessonCache->deleteLesson(*m_curLesson);
    CalendarSyncService::instance().deleteCalendarEvent(m_curLesson->id.value_or(QString()));
    if (finished) {
        // The server gave the hours back; the student screens hear the new figures. Not
        // clamped at 0: the figure is what the server now holds.
        QList<MemberHourUpdate> updates;
        // With total 20, process 8 and reduceHour 2 the update carries 20 and 6. A student lacking
        // an id, total or process is left out, since no figure can be formed.
        for (const LessonMemberStateEntity &student : m_memberStates.value_or(QList<LessonMemberStateEntity>()))
            if (refunded(student) && student.memberId && student.total && student.process)
                updates.append({*student.memberId, *student.total, *student.process - *student.reduceHour});
        if (!updates.isEmpty())
            EventBus::bus().emit(Events::lessonMemberHoursUpdated, QVariant::fromValue(updates));
    }
    Q_EMIT closeRequested(QVariant::fromValue(LessonDetailResult::deleted));
}

// Reads m_deletePending, so the flag must come from the request that has just failed:
// deleteLessonNew() and deleteLessons() set it themselves, the single-occurrence branch does so
// before calling. The detail stays open in both cases.
void LessonDetailLogic::deleteNotDone()
{
    if (!m_deletePending) {
        showDeleteFailed();
        return;
    }
    // It may have been deleted: the app finds out, and the screen follows (followSettlement).
    LoadingOverlay::notify(L()->writeOutcomePending());
    redraw();
}

// Deletes a lesson that is not a series. A false result alone does not mean the lesson still
// exists; m_deletePending tells a failure from an unknown outcome.
QCoro::Task<bool> LessonDetailLogic::deleteLessonNew()
{
    QJsonObject body{{QStringLiteral("lessonId"), m_curLesson ? m_curLesson->id.value_or(QString()) : QString()}};
    // Shared with the API call, which can report through it beside the bool result; shared
    // ownership keeps it valid for both.
    auto unconfirmed = std::make_shared<bool>(false);
    // The words must be in place before the action runs, as they describe this write.
    if (m_curLesson)
        m_changes.describe(lessonDetailDeleteWords(*m_curLesson, m_memberStates, m_curLesson->startTime));
    // The body is moved out, so the callable can supply it only once.
    auto request = m_changes.run([&] { return LessonChangeApi::deleteLesson(std::move(body), unconfirmed); });
    const bool deleted = co_await std::move(request);
    // The detail's other changes go through the same action, each in words of its own.
    m_changes.describe({});
    // Written after every attempt, a successful one too, so the flag of an earlier try does not
    // linger.
    m_deletePending = *unconfirmed;
    co_return deleted;
}

// The chosen scope decides the write: a single occurrence is stored as a changed one, a later part
// shortens the rule, and the whole series is deleted.
QCoro::Task<void> LessonDetailLogic::deleteRecurrenceLesson(QPointer<QWidget> context)
{
    if (!m_curLesson)
        co_return;
    QPointer<LessonDetailLogic> self(this);
    // Without a selected occurrence the series' own start stands in.
    auto dialog = showDeleteRecurrenceLessonDialogAt(context, m_selectedDateTime.value_or(m_curLesson->startTime));
    const std::optional<Scope> scope = co_await std::move(dialog);
    if (!self || !scope || !m_curLesson)
        co_return;
    switch (*scope) {
    case Scope::single: {
        // Id and start are copied before the request, so the cache is later told of the same
        // series and occurrence whatever the members hold by then.
        const QString seriesId = m_curLesson->id.value_or(QString());
        const QDateTime start = m_selectedDateTime.value_or(m_curLesson->startTime);
        // The occurrence stays on the server as a deleted one in the series' place.
        NewLessonEntity::OccurrenceChanges changes;
        changes.pStates = 4;
        // The end goes first and the start second; both are QDateTime, so swapped arguments would
        // still compile. A 45-minute lesson at 14:00 gives 14:45, then 14:00.
        NewLessonEntity occurrence = m_curLesson->createChangedOccurrenceLesson(
            start.addMSecs(m_curLesson->getDuration().count()), start, changes);
        auto unconfirmed = std::make_shared<bool>(false);
        auto request = exceptDatetimeAndCreateNewLesson(std::move(occurrence), true, unconfirmed);
        const std::optional<NewLessonEntity> created = co_await std::move(request);
        if (!self)
            co_return;
        if (!created) {
            // This branch does not pass through deleteLessons(), so it sets the flag itself before
            // deleteNotDone() reads it.
            m_deletePending = *unconfirmed;
            deleteNotDone();
            co_return;
        }
        // Only this date is taken out; the series itself stays cached.
        if (m_lessonCache)
            m_lessonCache->exceptRecurrenceDatetime(seriesId, start);
        showDeleted();
        notifyStatisticsDataChange();
        Q_EMIT closeRequested(QVariant::fromValue(LessonDetailResult::deleted));
        co_return;
    }
    case Scope::current_after:
        // From the first occurrence on, nothing of the series would remain to be kept by a shorter
        // rule, so that case falls through to deleting the whole series.
        if (!isFirstOccurrence()) {
            auto deletion = deleteTodayAfter();
            co_await std::move(deletion);
            co_return;
        }
        [[fallthrough]];
    case Scope::series: {
        auto deletion = deleteSeries();
        co_await std::move(deletion);
        co_return;
    }
    // Not acted on here: nothing is sent and the detail stays open.
    case Scope::current:
        co_return;
    }
}

// Keeps the series and ends its rule before the selected occurrence. The caller has already ruled
// out the first occurrence.
QCoro::Task<void> LessonDetailLogic::deleteTodayAfter()
{
    if (!m_curLesson || !m_selectedDateTime)
        co_return;
    QPointer<LessonDetailLogic> self(this);
    // A missing rule and an empty one are treated alike: there is nothing to shorten, so the case
    // is reported and nothing is sent.
    if (m_curLesson->recurrenceRule.value_or(QString()).isEmpty()) {
        showDeleteFailed();
        ExceptionReporter::report(seriesWithoutRuleReport);
        co_return;
    }
    // A rule that cannot end there would spoil the stored series: nothing is sent.
    const std::optional<QString> shortened = seriesRuleEndingBeforeOccurrence();
    if (!shortened) {
        showDeleteFailed();
        co_return;
    }
    const QString lessonId = m_curLesson->id.value_or(QString());
    // The end date lies 24 hours before the selected occurrence: for one on 10 March at 09:00 UTC
    // it is 9 March at 09:00 UTC, in milliseconds. The rule and this date must describe the same
    // cut.
    QJsonObject body{{QStringLiteral("lessonRule"), *shortened},
                     {QStringLiteral("recurrenceEndData"), m_selectedDateTime->toMSecsSinceEpoch() - lessonDetailDeleteDayMs},
                     {QStringLiteral("lessonId"), lessonId},
                     {QStringLiteral("scope"), scopeNumber(Scope::current_after)}};
    auto request = deleteLessons(std::move(body));
    const bool deleted = co_await std::move(request);
    if (!self)
        co_return;
    if (!deleted) {
        deleteNotDone();
        co_return;
    }
    NewLessonDateSource::LessonPatch patch;
    patch.recurrenceRule = *shortened;
    if (m_lessonCache)
        m_lessonCache->updateLesson(lessonId, patch);
    // Set before the calendar call, which builds its event from m_curLesson. The event is updated,
    // not deleted, because the earlier occurrences remain.
    m_curLesson->recurrenceRule = *shortened;
    CalendarSyncService::instance().updateCalendarEvent(CalendarSyncService::lessonOf(*m_curLesson));
    showDeleted();
    notifyStatisticsDataChange();
    Q_EMIT closeRequested(QVariant::fromValue(LessonDetailResult::deleted));
}

// Also reached when "from here on" was chosen at the first occurrence.
QCoro::Task<void> LessonDetailLogic::deleteSeries()
{
    if (!m_curLesson)
        co_return;
    QPointer<LessonDetailLogic> self(this);
    const QString lessonId = m_curLesson->id.value_or(QString());
    QJsonObject body{{QStringLiteral("lessonId"), lessonId},
                     {QStringLiteral("scope"), scopeNumber(Scope::series)}};
    auto request = deleteLessons(std::move(body));
    const bool deleted = co_await std::move(request);
    if (!self)
        co_return;
    if (!deleted) {
        deleteNotDone();
        co_return;
    }
    if (m_lessonCache) {
        m_lessonCache->deleteLesson(*m_curLesson);
        // The server deletes the series' changed occurrences with it.
        const QList<LessonRef> cached = m_lessonCache->lessons();
        // The loop walks its own copy of the list, so removing lessons from the cache does not
        // disturb it.
        for (const LessonRef &lesson : cached)
            if (lesson->recurrenceId == lessonId)
                m_lessonCache->deleteLesson(*lesson);
    }
    CalendarSyncService::instance().deleteCalendarEvent(lessonId);
    showDeleted();
    Q_EMIT closeRequested(QVariant::fromValue(LessonDetailResult::deleted));
}

// Shared by both series deletions; the scope in the body tells them apart. The description names
// the selected occurrence's time where there is one, not the series' start.
QCoro::Task<bool> LessonDetailLogic::deleteLessons(QJsonObject body)
{
    auto unconfirmed = std::make_shared<bool>(false);
    if (m_curLesson)
        m_changes.describe(lessonDetailDeleteWords(*m_curLesson, m_memberStates,
                                                   m_selectedDateTime.value_or(m_curLesson->startTime)));
    auto request = m_changes.run([&] { return LessonChangeApi::deleteSeries(std::move(body), unconfirmed); });
    const bool deleted = co_await std::move(request);
    m_changes.describe({});
    m_deletePending = *unconfirmed;
    co_return deleted;
}
