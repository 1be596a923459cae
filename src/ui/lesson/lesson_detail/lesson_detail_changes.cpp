// The lesson detail's changes of the lesson shown: its fields, its colour, and its occurrence
// materialised, split off or replaced.
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"

#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/l10n/app_localizations.h"
#include "core/service/calendar_sync_service.h"
#include "core/service/lesson_change_api.h"
#include "core/service/lesson_change_words.h"
#include "core/service/loading_overlay.h"
#include "core/util/recurrence_rule_utils.h"

#include <QJsonObject>

namespace {
// 24 hours in milliseconds: 86,400,000. It takes an old series' end from the start of the
// occurrence where it is split to a day earlier.
constexpr qint64 lessonDetailChangesDayMs = 24 * 3600 * 1000;

// For changes refused here before anything is sent. Without an overlay the text is dropped.
void lessonDetailChangesShowError(const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showError(text);
}

// The device calendar is switched off in this edition; the hooks complete at once.
void calendarUpdated(const NewLessonEntity &lesson)
{
    CalendarSyncService::instance().updateCalendarEvent(CalendarSyncService::lessonOf(lesson));
}

// For a lesson that is new, such as an occurrence taken out of its series or the new part of a
// split; calendarUpdated is for one that was there before.
void calendarAdded(const NewLessonEntity &lesson)
{
    CalendarSyncService::instance().syncLesson(CalendarSyncService::lessonOf(lesson));
}

// A series' end date before its start's: the service must never be sent one.
bool lessonDetailChangesEndsBeforeStart(const QDateTime &start, const std::optional<QDateTime> &end)
{
    // Compares dates, not times: a series starting 10 March 18:00 may end 10 March 00:00, but not
    // 9 March 23:00. Without an end there is nothing to refuse.
    return end && end->date() < start.date();
}

// Keeps the key in the request with a null value where there is no time, which is not the same as
// leaving the key out.
QJsonValue millisOrNull(const std::optional<QDateTime> &time)
{
    return time ? QJsonValue(time->toMSecsSinceEpoch()) : QJsonValue(QJsonValue::Null);
}

// The lesson shown as the tutor sees it, for the words of a change of it.
LessonChangeWords::Lesson lessonDetailChangesShown(const NewLessonEntity &lesson,
                                                   const std::optional<QList<LessonMemberStateEntity>> &students,
                                                   const QDateTime &start)
{
    // Students not read yet give an empty list; a student without a name keeps a place in it as an
    // empty text.
    QStringList names;
    for (const LessonMemberStateEntity &student : students.value_or(QList<LessonMemberStateEntity>()))
        names.append(student.name.value_or(QString()));
    return {lesson.title.value_or(QString()), names, start};
}

// One change's words on the detail's action while it is sent; its other changes have words of
// their own. Holds the action's state, which outlives the detail should it close meanwhile.
class LessonDetailChangeWords {
public:
    // Make it a local before the request is run: it then lives in the coroutine's frame across the
    // await, and the words go when the method returns, by whichever path.
    LessonDetailChangeWords(std::shared_ptr<WriteAction::State> action, QString words)
        : m_action(std::move(action))
    {
        m_action->label = std::move(words);
    }
    // Clears the label and does not bring back an earlier one, so two of these must not overlap on
    // the same action.
    ~LessonDetailChangeWords() { m_action->label.clear(); }
    // A copy would clear the label when it went, while the request was still out.
    LessonDetailChangeWords(const LessonDetailChangeWords &) = delete;
    LessonDetailChangeWords &operator=(const LessonDetailChangeWords &) = delete;

private:
    std::shared_ptr<WriteAction::State> m_action;
};
} // namespace

// The cache gets a copy of its own, so a later change of m_curLesson does not reach it. That is
// why the methods below update the two separately.
void LessonDetailLogic::addToCache(const NewLessonEntity &lesson)
{
    if (m_lessonCache)
        m_lessonCache->addLesson(std::make_shared<NewLessonEntity>(lesson));
}

// False as well when no lesson or no occurrence is selected.
bool LessonDetailLogic::isFirstOccurrence() const
{
    return m_curLesson && m_selectedDateTime && *m_selectedDateTime == m_curLesson->startTime;
}

// The rule the old series keeps when it is split at the selected occurrence. Nothing when there is
// no lesson or selection, or when the shortened rule fails the check; the caller then refuses the
// split.
std::optional<QString> LessonDetailLogic::seriesRuleEndingBeforeOccurrence() const
{
    if (!m_curLesson || !m_selectedDateTime)
        return std::nullopt;
    const QString rule = RecurrenceRuleUtils::ruleEndingBefore(m_curLesson->recurrenceRule.value_or(QString()),
                                                               m_curLesson->startTime, m_curLesson->endTime,
                                                               *m_selectedDateTime);
    return RecurrenceRuleUtils::recurrenceRuleIsOk(rule) ? std::optional(rule) : std::nullopt;
}

// Sends the tags for the occurrence, for this and following, or for the whole series, and on a
// "yes" moves the detail to the lesson that resulted. Scope::current needs a selected occurrence,
// since its start is taken out of the cached series. The reply is handed back even when the detail
// has closed meanwhile.
QCoro::Task<std::optional<UpdateLessonEntity>> LessonDetailLogic::updateLessonV2(Scope scope,
                                                                                 std::optional<QString> tags)
{
    if (!m_curLesson)
        co_return std::nullopt;
    // The detail can be destroyed while the reply is awaited. After the await this pointer has to
    // be checked before a member is touched.
    QPointer<LessonDetailLogic> self(this);
    const QString lessonId = m_curLesson->id.value_or(QString());
    // This and following from the first occurrence is the whole series.
    const bool split = scope == Scope::current_after && !isFirstOccurrence();
    // The branches after the reply go by this value, not by the scope asked for. From the first
    // occurrence "this and following" is sent as the series and takes neither branch; from the
    // third it stays current_after and is a split.
    const Scope sent = scope == Scope::current_after && !split ? Scope::series : scope;
    QJsonObject body{{QStringLiteral("id"), lessonId},
                     {QStringLiteral("scope"), scopeNumber(sent)},
                     {QStringLiteral("selectedTime"), millisOrNull(m_selectedDateTime)},
                     {QStringLiteral("title"), QJsonValue::Null},
                     {QStringLiteral("tags"), tags ? QJsonValue(*tags) : QJsonValue(QJsonValue::Null)}};
    std::optional<QString> originRule;
    if (split) {
        originRule = seriesRuleEndingBeforeOccurrence();
        if (!originRule) {
            lessonDetailChangesShowError(L()->lessonRecurrenceGenFailed());
            co_return std::nullopt;
        }
        // An occurrence on 20 March 18:00 ends the old series on 19 March 18:00. If the series
        // itself began on 20 March at 09:00, that end lies before its start date and the split is
        // refused.
        const QDateTime originEnd = m_selectedDateTime->addMSecs(-lessonDetailChangesDayMs);
        if (lessonDetailChangesEndsBeforeStart(m_curLesson->startTime, originEnd)) {
            lessonDetailChangesShowError(L()->lessonRecurrenceGenFailed());
            co_return std::nullopt;
        }
        body.insert(QStringLiteral("originLessonRecurrenceRule"), *originRule);
        body.insert(QStringLiteral("originLessonRecurrenceEndDate"), originEnd.toMSecsSinceEpoch());
    }
    LessonChangeWords::Edit edit;
    edit.following = split;
    const LessonDetailChangeWords words(
        m_changes.state(),
        LessonChangeWords::edited(lessonDetailChangesShown(*m_curLesson, m_memberStates,
                                                           m_selectedDateTime.value_or(m_curLesson->startTime)),
                                  edit));
    auto request = m_changes.run([&] { return LessonChangeApi::update(std::move(body)); });
    std::optional<UpdateLessonEntity> reply = co_await std::move(request);
    if (!self || !reply || !reply->result.value_or(false))
        co_return reply;
    // An occurrence made a lesson, or a series split, without the lesson that resulted: the
    // screen cannot go on with it, so it counts as a "no".
    if ((sent == Scope::current || split) && !reply->lessonEntity) {
        reply->result = false;
        co_return reply;
    }

    if (sent == Scope::current) {
        // The occurrence is taken out of the cached series and its own lesson put in, or the
        // timetable would show both or neither.
        if (m_lessonCache)
            m_lessonCache->exceptRecurrenceDatetime(lessonId, *m_selectedDateTime);
        if (reply->lessonEntity) {
            addToCache(*reply->lessonEntity);
            m_curLesson = *reply->lessonEntity;
        }
        // Students already held stay when the reply brings none. In the split below they are
        // replaced even by nothing, since the lesson shown is then another one.
        if (reply->lessonStateEntities)
            m_memberStates = *reply->lessonStateEntities;
    } else if (split && reply->lessonEntity) {
        NewLessonDateSource::LessonPatch patch;
        patch.recurrenceRule = *originRule;
        if (m_lessonCache)
            m_lessonCache->updateLesson(lessonId, patch);
        // The old series has to be shortened and passed to the calendar while m_curLesson still
        // holds it; two lines down it becomes the new part.
        m_curLesson->recurrenceRule = *originRule;
        calendarUpdated(*m_curLesson);
        m_curLesson = *reply->lessonEntity;
        addToCache(*m_curLesson);
        calendarAdded(*m_curLesson);
        m_memberStates = reply->lessonStateEntities;
    }
    // For the whole series this is all that happens here: the new tags are not copied into the
    // lesson or the cache, and the caller has the reply to go by.
    redraw();
    co_return reply;
}

// Sends just the fields that are set. It changes neither m_curLesson nor the cache: the callers do
// that once it has answered true.
QCoro::Task<bool> LessonDetailLogic::modifyNormalLesson(LessonFields fields)
{
    QJsonObject body{{QStringLiteral("id"), m_curLesson ? m_curLesson->id.value_or(QString()) : QString()}};
    // The times go as a pair; a start or an end alone is not sent.
    if (fields.startDateTime && fields.endDateTime) {
        body.insert(QStringLiteral("startTime"), fields.startDateTime->toMSecsSinceEpoch());
        body.insert(QStringLiteral("endTime"), fields.endDateTime->toMSecsSinceEpoch());
    }
    if (fields.title)
        body.insert(QStringLiteral("title"), *fields.title);
    // The colour goes as its 32-bit ARGB number. The wider type keeps an opaque one positive:
    // opaque blue, 0xFF0000FF, is sent as 4278190335.
    if (fields.color)
        body.insert(QStringLiteral("color"), qint64(fields.color->rgba()));
    if (fields.recurrenceRule)
        body.insert(QStringLiteral("recurrenceRule"), *fields.recurrenceRule);
    // Has three cases: left unset, no key is sent and the end stays; set to a date, the date is
    // sent; set to nothing, null is sent and the end is taken away.
    if (fields.recurrenceEndDate)
        body.insert(QStringLiteral("recurrenceEndDate"), millisOrNull(*fields.recurrenceEndDate));
    // Optional because the words need a lesson to describe, yet must outlive the block below and
    // last until the answer is in.
    std::optional<LessonDetailChangeWords> words;
    if (m_curLesson) {
        LessonChangeWords::Edit edit;
        edit.title = fields.title;
        edit.start = fields.startDateTime;
        if (fields.color)
            edit.color = LessonChangeWords::Recolor{m_curLesson->color, *fields.color};
        edit.repeat = fields.recurrenceRule || fields.recurrenceEndDate;
        words.emplace(m_changes.state(),
                      LessonChangeWords::edited(
                          lessonDetailChangesShown(*m_curLesson, m_memberStates, m_curLesson->startTime), edit));
    }
    auto request = m_changes.run([&] { return LessonChangeApi::updateFields(std::move(body)); });
    co_return co_await std::move(request);
}

// Compares the edited values with the lesson shown, sends the differences, and after a "yes"
// writes the same differences to the cache and the lesson. With no difference the request still
// goes out, with the id alone. The result tells whether the service saved it: it stays true when
// the detail closes meanwhile or the students cannot be reloaded.
QCoro::Task<bool> LessonDetailLogic::updateLessonBaseInfo(QDateTime start, QDateTime end,
                                                          std::optional<QString> title, QColor color,
                                                          std::optional<QString> recurrenceRule,
                                                          std::optional<QDateTime> recurrenceEndDate)
{
    if (!m_curLesson)
        co_return false;
    QPointer<LessonDetailLogic> self(this);
    // Read only before the first await. The flags taken from it here also steer the updates after
    // the answer, so that what was sent and what is applied agree.
    const NewLessonEntity &lesson = *m_curLesson;
    const QString lessonId = lesson.id.value_or(QString());
    const bool isSeries = lesson.isPatternLesson();
    const bool timeChanged = start != lesson.startTime || end != lesson.endTime;
    // No title given means "keep it"; the rule below works the same way.
    const bool titleChanged = title && title != lesson.title;
    const bool colorChanged = color.rgba() != lesson.color.rgba();
    const bool ruleChanged = recurrenceRule && recurrenceRule != lesson.recurrenceRule;
    // A series whose end was taken away says so, or the server would keep the old end.
    const bool endChanged = recurrenceEndDate != lesson.recurrenceEndData && (recurrenceEndDate || isSeries);

    LessonFields fields;
    if (timeChanged) {
        fields.startDateTime = start;
        fields.endDateTime = end;
    }
    if (titleChanged)
        fields.title = title;
    if (colorChanged)
        fields.color = color;
    if (ruleChanged)
        fields.recurrenceRule = recurrenceRule;
    if (endChanged)
        fields.recurrenceEndDate = recurrenceEndDate;
    auto request = modifyNormalLesson(std::move(fields));
    const bool saved = co_await std::move(request);
    // A refusal leaves the lesson and the cache as they were. If only the detail is gone, the
    // caller still learns that the save succeeded.
    if (!saved || !self)
        co_return saved;

    NewLessonDateSource::LessonPatch patch;
    if (timeChanged) {
        patch.startTime = start;
        patch.endTime = end;
    }
    if (titleChanged)
        patch.title = title;
    if (colorChanged)
        patch.color = color;
    if (ruleChanged)
        patch.recurrenceRule = recurrenceRule;
    if (m_lessonCache) {
        // The cache's operations keep no series end; its record is shared, so set it before the
        // update redraws, or the timetable would stop the series at the old end.
        if (const LessonRef cached = m_lessonCache->getRecurrenceLessonById(lessonId); cached && endChanged)
            cached->recurrenceEndData = recurrenceEndDate;
        m_lessonCache->updateLesson(lessonId, patch);
    }

    m_curLesson->startTime = start;
    m_curLesson->endTime = end;
    if (title)
        m_curLesson->title = title;
    m_curLesson->color = color;
    if (isSeries) {
        if (ruleChanged) {
            m_ruleText = recurrenceRule;
            m_curLesson->recurrenceRule = recurrenceRule;
        }
        if (endChanged)
            m_curLesson->recurrenceEndData = recurrenceEndDate;
        // The occurrence selected before may not exist at the new times, so the selection moves to
        // the series' first one.
        if (timeChanged)
            m_selectedDateTime = start;
        calendarUpdated(*m_curLesson);
        auto reload = requestMemberInfoWithState();
        // The change is saved by now: a failed read leaves the students unset but does not turn
        // the result into false.
        std::optional<QList<LessonMemberStateEntity>> states = co_await std::move(reload);
        if (!self)
            co_return true;
        m_memberStates = std::move(states);
        co_return true;
    }
    calendarUpdated(*m_curLesson);
    co_return true;
}

// Changes a single occurrence by taking it out of its series and storing it as a lesson of its
// own, which the detail then shows. The rest of the series stays as it is. False without a request
// when the lesson is no series or no occurrence is selected.
QCoro::Task<bool> LessonDetailLogic::modifyRecurrenceLesson(OccurrenceFields fields, bool showLoading)
{
    if (!m_curLesson || !m_curLesson->isPatternLesson() || !m_selectedDateTime)
        co_return false;
    QPointer<LessonDetailLogic> self(this);
    // Id and start are copied before the request: the cached series is corrected with them after
    // the await, whatever the members hold by then.
    const QString seriesId = m_curLesson->id.value_or(QString());
    const QDateTime occurrenceStart = *m_selectedDateTime;
    const QDateTime start = fields.startDateTime.value_or(occurrenceStart);
    // Without a new end the lesson keeps its length: a 90-minute one moved to 20:00 ends at 21:30.
    const QDateTime end = fields.endDateTime.value_or(start.addMSecs(m_curLesson->getDuration().count()));
    NewLessonEntity::OccurrenceChanges changes;
    changes.pTitle = fields.title;
    changes.pColor = fields.color;
    changes.pLessonHour = fields.lessonHour;
    // The end comes before the start here. Both are QDateTime, so the compiler would not notice
    // them swapped.
    NewLessonEntity occurrence = m_curLesson->createChangedOccurrenceLesson(end, start, changes);
    auto request = exceptDatetimeAndCreateNewLesson(std::move(occurrence), showLoading);
    const std::optional<NewLessonEntity> created = co_await std::move(request);
    if (!created || !self)
        co_return created.has_value();

    if (m_lessonCache)
        m_lessonCache->exceptRecurrenceDatetime(seriesId, occurrenceStart);
    addToCache(*created);
    calendarAdded(*created);
    // selectedDateTime keeps the start the occurrence had in the series.
    m_curLesson = *created;
    auto reload = requestMemberInfoWithState();
    std::optional<QList<LessonMemberStateEntity>> states = co_await std::move(reload);
    if (self)
        m_memberStates = std::move(states);
    co_return true;
}

// Takes the selected occurrence out of the series and stores its replacement in one request, so
// the two cannot come apart between calls. Nothing local is changed: the caller corrects the cache
// and the lesson shown with what is returned. Deleting an occurrence goes this way too.
QCoro::Task<std::optional<NewLessonEntity>>
LessonDetailLogic::exceptDatetimeAndCreateNewLesson(NewLessonEntity occurrence, bool showLoading,
                                                    LessonChangeApi::Unconfirmed unconfirmed)
{
    if (!m_selectedDateTime || !m_curLesson)
        co_return std::nullopt;
    // The series named by the occurrence itself comes first; the id of the lesson shown is the
    // fallback.
    const QString seriesId = occurrence.recurrenceId.value_or(m_curLesson->id.value_or(QString()));
    QJsonObject body{{QStringLiteral("recurrentLessonId"), seriesId},
                     {QStringLiteral("needExceptDatetime"), m_selectedDateTime->toMSecsSinceEpoch()},
                     {QStringLiteral("newLesson"), occurrence.convertJson()}};
    const LessonChangeWords::Lesson shown = lessonDetailChangesShown(*m_curLesson, m_memberStates, *m_selectedDateTime);
    LessonChangeWords::Edit edit;
    if (occurrence.title != m_curLesson->title)
        edit.title = occurrence.title.value_or(QString());
    // Compared with the selected occurrence, not with the series' start. In a weekly series from 3
    // March 18:00, the lesson of 17 March 18:00 has not moved, though its start differs from the
    // series'.
    if (occurrence.startTime != *m_selectedDateTime)
        edit.start = occurrence.startTime;
    if (occurrence.color.rgba() != m_curLesson->color.rgba())
        edit.color = LessonChangeWords::Recolor{m_curLesson->color, occurrence.color};
    // An occurrence is deleted by storing it as a deleted one in its place.
    const LessonDetailChangeWords words(m_changes.state(), occurrence.states == 4 ? LessonChangeWords::deleted(shown)
                                                                                  : LessonChangeWords::edited(shown, edit));
    auto request = m_changes.run([&] { return LessonChangeApi::exceptAndCreate(std::move(body), showLoading, unconfirmed); });
    co_return co_await std::move(request);
}

// Ends the old series and starts newSeries in its place, in one request. If the answer is lost,
// the split is looked for in the timetable, and the same edit made again looks before it sends, so
// that no second new part is made. True means the split was made; toldByApp is set when the user
// has already been told so and the caller need not say it again.
QCoro::Task<bool> LessonDetailLogic::updateLoopLessonTodayAfter(QDateTime newStart, QString oldSeriesRule,
                                                                QDateTime oldSeriesEnd, NewLessonEntity newSeries,
                                                                std::shared_ptr<bool> toldByApp)
{
    if (!m_curLesson)
        co_return false;
    QPointer<LessonDetailLogic> self(this);
    const QString oldId = m_curLesson->id.value_or(QString());
    // Checks both halves, the shortened old series and the new one, before anything is sent.
    if (lessonDetailChangesEndsBeforeStart(m_curLesson->startTime, oldSeriesEnd)
        || lessonDetailChangesEndsBeforeStart(newSeries.startTime, newSeries.recurrenceEndData)) {
        lessonDetailChangesShowError(L()->lessonRecurrenceGenFailed());
        co_return false;
    }
    QJsonObject lesson = newSeries.convertJson();
    if (newSeries.tags)
        lesson.insert(QStringLiteral("tags"), *newSeries.tags);
    QJsonObject body{{QStringLiteral("updateLessonRule"), oldSeriesRule},
                     {QStringLiteral("updateLessonLessonId"), oldId},
                     {QStringLiteral("recurrenceEndDate"), oldSeriesEnd.toMSecsSinceEpoch()},
                     {QStringLiteral("lesson"), lesson}};
    // A settlement of the split meanwhile is this run's to show.
    struct Splitting {
        QPointer<LessonDetailLogic> logic;
        // Runs on every way out, the early returns included. The pointer is guarded because the
        // detail may be gone by then.
        ~Splitting()
        {
            if (logic)
                logic->m_splitting = false;
        }
    };
    // While this is set, splitSettled keeps the record of a refused split, so that this run can
    // still read the outcome from it.
    m_splitting = true;
    const Splitting splitting{self};
    std::optional<QString> newId;
    bool told = false;
    // The same split again after one whose answer was lost: it may have been made since.
    const bool retry = m_splitUnconfirmed && m_splitUnconfirmed->body == body;
    if (retry) {
        auto look = lookForSplit(true);
        const SplitLook found = co_await std::move(look);
        if (!self)
            co_return false;
        // Whether the app has already announced the outcome. It decides below whether the edit
        // ends at once or waits for the new part's students.
        told = found.told;
        switch (found.kind) {
        // Found after all: the id is there, so the sending below is skipped.
        case SplitLook::made: newId = found.id; break;
        case SplitLook::madeUnseen:
            // It was made but its id is not known yet. lookForSplit has already started the search
            // for it, so the edit is finished here.
            if (toldByApp)
                *toldByApp = true;
            co_return true;
        case SplitLook::notFound: break; // sent again with its key
        // The app has announced the refusal, so no message is added.
        case SplitLook::refused: co_return false;
        case SplitLook::cannotTell:
            LoadingOverlay::notify(L()->errorOutcomeUnconfirmed());
            co_return false;
        }
    }
    if (!newId) {
        std::optional<QSet<QString>> heldBefore;
        // What is there before it is sent, so that a read-back tells the new part from an
        // older alike one.
        if (!retry) {
            // A repeated split keeps the ids noted before the first sending. Read now, they could
            // include the new part itself, which would then be passed over as an older one.
            auto held = heldIdsOn(newSeries.startTime.date(), scheduleOfShown());
            heldBefore = co_await std::move(held);
            if (!self)
                co_return false;
        }
        // Tells a lost answer from a refusal; both come back without an id. Shared with the
        // request, which sets it.
        auto unconfirmed = std::make_shared<bool>(false);
        LessonChangeWords::Edit edit;
        edit.following = true;
        if (newSeries.title != m_curLesson->title)
            edit.title = newSeries.title.value_or(QString());
        edit.start = newSeries.startTime;
        if (newSeries.color.rgba() != m_curLesson->color.rgba())
            edit.color = LessonChangeWords::Recolor{m_curLesson->color, newSeries.color};
        const LessonDetailChangeWords words(
            m_changes.state(), LessonChangeWords::edited(lessonDetailChangesShown(*m_curLesson, m_memberStates,
                                                                                  m_selectedDateTime.value_or(newStart)),
                                                         edit));
        // The body is copied, not moved: it is needed again below to recognise the same split
        // later.
        auto request = m_changes.run([&] { return LessonChangeApi::splitSeries(body, unconfirmed); });
        newId = co_await std::move(request);
        if (!self)
            co_return newId.has_value();
        if (*unconfirmed) {
            // Sent again only as this same body, which the service then knows.
            if (!retry)
                m_splitUnconfirmed = SplitUnconfirmed{body, oldId, newSeries, oldSeriesRule, oldSeriesEnd, newStart,
                                                      std::move(heldBefore), std::nullopt};
            // Reads the record stored just above, so it has to come after it.
            auto look = lookForSplit(true);
            const SplitLook found = co_await std::move(look);
            if (!self)
                co_return false;
            told = found.told;
            if (found.kind == SplitLook::madeUnseen) {
                if (toldByApp)
                    *toldByApp = true;
                co_return true;
            }
            // Not found and cannot tell keep the record, so the same edit tried again looks first.
            // A refusal has been announced already and gets no message here.
            if (found.kind != SplitLook::made) {
                if (found.kind != SplitLook::refused)
                    LoadingOverlay::notify(found.kind == SplitLook::notFound ? L()->errorOutcomeNotFoundYet()
                                                                             : L()->errorOutcomeUnconfirmed());
                co_return false;
            }
            newId = found.id;
        }
    }
    // No id and no doubt about it: the split was not made.
    if (!newId)
        co_return false;
    // The outcome is known. Left in place, the record would make a later split with the same body
    // pass for a repeat of this one.
    m_splitUnconfirmed.reset();
    if (told) {
        // The app has said it was saved: the edit goes now, and the new part's students follow.
        if (toldByApp)
            *toldByApp = true;
        // Not awaited on purpose: the coroutine runs on by itself while the edit returns.
        followSplitMade(*newId, newStart, oldSeriesRule, oldSeriesEnd, newSeries);
        co_return true;
    }
    co_await showSplit(*newId, newStart, oldSeriesRule, oldSeriesEnd, newSeries);
    co_return true;
}

// Takes its arguments by value, since the edit that started it returns before it is done. It
// redraws itself because no caller is left to do so.
QCoro::Task<void> LessonDetailLogic::followSplitMade(QString newId, QDateTime newStart, QString oldRule,
                                                     QDateTime oldEnd, NewLessonEntity newSeries)
{
    QPointer<LessonDetailLogic> self(this);
    auto show = showSplit(std::move(newId), std::move(newStart), std::move(oldRule), std::move(oldEnd),
                          std::move(newSeries));
    co_await std::move(show);
    if (self)
        redraw();
}

// Moves the detail from the old series to its new part. The order matters: the old series is
// shortened in the cache, the lesson and the calendar first, while m_curLesson still holds it, and
// only then replaced. It redraws only when the students cannot be read; otherwise that is left to
// the caller.
QCoro::Task<void> LessonDetailLogic::showSplit(QString newId, QDateTime newStart, QString oldRule, QDateTime oldEnd,
                                               NewLessonEntity newSeries)
{
    QPointer<LessonDetailLogic> self(this);
    const QString oldId = m_curLesson ? m_curLesson->id.value_or(QString()) : QString();
    NewLessonDateSource::LessonPatch patch;
    patch.recurrenceRule = oldRule;
    if (m_lessonCache)
        m_lessonCache->updateLesson(oldId, patch);
    if (m_curLesson) {
        m_curLesson->recurrenceRule = oldRule;
        m_curLesson->recurrenceEndData = oldEnd;
        calendarUpdated(*m_curLesson);
    }

    // The series comes from the edit; its id is the one found in the answer or the read-back, and
    // the cache and the reload go by it.
    newSeries.id = newId;
    m_curLesson = newSeries;
    // A reload shows the new part from now on, not the old one's end.
    m_lessonIdAsked = newId;
    // The repeat and tags shown are the new part's own (its count of what is left), not the old one's.
    setLesson();
    setTag();
    // A read-back may have brought it into the timetable already.
    if (!m_lessonCache || !m_lessonCache->getRecurrenceLessonById(newId))
        addToCache(newSeries);
    // Called even if the timetable already held the new part: the check above spares only the
    // cache a second entry.
    calendarAdded(newSeries);
    m_selectedDateTime = newStart;
    auto reload = requestMemberInfoWithState(true);
    std::optional<QList<LessonMemberStateEntity>> states = co_await std::move(reload);
    if (!self)
        co_return;
    m_memberStates = std::move(states);
    // The split was made and is said so; its new part's students not read is this detail's
    // failure, shown as its error view with 重试 (which reads the new part).
    if (!m_memberStates) {
        m_loadState = LoadState::State_Error;
        redraw();
    }
}

// Takes in the final outcome of a write whose answer was lost. Only a split sent through this
// detail's own action counts; the action is held weakly, so one that is gone gives null and does
// not match.
void LessonDetailLogic::splitSettled(const UnsettledWrite &write, UnsettledWrites::Outcome outcome)
{
    if (!m_splitUnconfirmed || write.action.lock() != m_changes.state()
        || !write.path.endsWith(LessonChangeApi::splitSeriesPath))
        return;
    // Past knowing, it may be there or not: the read-back tells, as before.
    if (outcome == UnsettledWrites::Outcome::unknown)
        return;
    // The outcome, and below it the id, must be stored before the waiting look is woken: the look
    // decides by them as soon as it resumes.
    m_splitUnconfirmed->settled = outcome;
    if (outcome == UnsettledWrites::Outcome::applied)
        m_splitUnconfirmed->madeId = LessonChangeApi::splitNewId(write.answer);
    // A look reading now has its answer: the read answers nobody.
    if (m_splitWake)
        m_splitWake->set();
    // Refused, the same split again is a new one.
    if (outcome == UnsettledWrites::Outcome::refused && !m_splitting)
        m_splitUnconfirmed.reset();
}

// Whether the settlement alone answers a look, with no read. A refusal does, and so does a split
// applied with a known id. Applied without an id does not: the new part is there but has still to
// be found.
bool LessonDetailLogic::splitDecided() const
{
    if (!m_splitUnconfirmed || !m_splitUnconfirmed->settled)
        return false;
    return *m_splitUnconfirmed->settled == UnsettledWrites::Outcome::refused
        || (*m_splitUnconfirmed->settled == UnsettledWrites::Outcome::applied && m_splitUnconfirmed->madeId);
}

// Brings the detail up to date after a settlement, outside an edit and without a spinner. A split
// that was made is shown, one still being searched for is left to showUnseenSplit, and otherwise
// the lesson is reloaded.
QCoro::Task<void> LessonDetailLogic::followSplitSettled()
{
    QPointer<LessonDetailLogic> self(this);
    // Marks the settlement as this run's to handle, so a refusal arriving meanwhile does not clear
    // the record under the look.
    m_splitting = true;
    auto look = lookForSplit(false);
    const SplitLook found = co_await std::move(look);
    if (!self)
        co_return;
    m_splitting = false;
    if (found.kind == SplitLook::madeUnseen)
        co_return;
    if (found.kind != SplitLook::made) {
        reload();
        co_return;
    }
    // On "made" lookForSplit leaves the record set, which this relies on; "refused" and "made
    // unseen" clear it and have returned above. It is taken out before the await, so nothing
    // handles it twice.
    const SplitUnconfirmed split = *std::exchange(m_splitUnconfirmed, std::nullopt);
    auto show = showSplit(*found.id, split.newStart, split.oldRule, split.oldEnd, split.newSeries);
    co_await std::move(show);
    if (self)
        redraw();
}

// Finds out what became of the unconfirmed split, from the app's settlement if there is one and
// otherwise from the timetable. It reads at most twice. If the split is applied without an id
// while the first read is out and that read misses it, a second read follows; a second miss gives
// madeUnseen.
QCoro::Task<LessonDetailLogic::SplitLook> LessonDetailLogic::lookForSplit(bool spinner)
{
    QPointer<LessonDetailLogic> self(this);
    if (!m_splitUnconfirmed)
        co_return SplitLook{SplitLook::cannotTell};
    // Settled before the first read, the split was already in place when that read was sent, so a
    // miss is not worth a second one.
    const bool decided = m_splitUnconfirmed->settled.has_value();
    for (int read = 0; read < 2; ++read) {
        // The outer optional tells whether there was an answer at all, the inner one whether the
        // new part was in it.
        std::optional<std::optional<QString>> found;
        if (!splitDecided()) {
            auto look = findSplit(*m_splitUnconfirmed, spinner);
            found = co_await std::move(look);
            // The record may have been cleared during the read, and there is then nothing left to
            // judge by.
            if (!self || !m_splitUnconfirmed)
                co_return SplitLook{SplitLook::cannotTell};
        }
        // Settled by the app, that decides: a read sent before the landing may not show it.
        switch (m_splitUnconfirmed->settled.value_or(UnsettledWrites::Outcome::unknown)) {
        case UnsettledWrites::Outcome::refused:
            m_splitUnconfirmed.reset();
            co_return SplitLook{SplitLook::refused, std::nullopt, true};
        case UnsettledWrites::Outcome::applied:
            if (m_splitUnconfirmed->madeId)
                co_return SplitLook{SplitLook::made, m_splitUnconfirmed->madeId, true};
            if (found && *found)
                co_return SplitLook{SplitLook::made, *found, true};
            // Landed while this read was out: read once more.
            if (!decided && read == 0)
                continue;
            // Known to be made, so it is no longer unconfirmed and must not be sent again. The
            // record moves to m_splitUnseen, from which the search for the id goes on without
            // being awaited.
            m_splitUnseen = std::exchange(m_splitUnconfirmed, std::nullopt);
            showUnseenSplit();
            co_return SplitLook{SplitLook::madeUnseen, std::nullopt, true};
        case UnsettledWrites::Outcome::unknown:
            break;
        }
        // With no settlement and no answer from the read, nothing can be said. An answer without
        // the new part gives notFound, which may still change.
        if (!found)
            co_return SplitLook{SplitLook::cannotTell};
        co_return *found ? SplitLook{SplitLook::made, *found} : SplitLook{SplitLook::notFound};
    }
    co_return SplitLook{SplitLook::cannotTell};
}

// Searches the day of the split for a new part known to have been made, showing the loading state
// meanwhile. On failure the detail shows its error view and m_splitUnseen stays set, so that the
// search can be run again.
QCoro::Task<void> LessonDetailLogic::showUnseenSplit()
{
    QPointer<LessonDetailLogic> self(this);
    if (!m_splitUnseen)
        co_return;
    // A copy, because the member is reset below while its values are still needed for showSplit.
    const SplitUnconfirmed split = *m_splitUnseen;
    m_loadState = LoadState::State_Loading;
    redraw();
    auto read = NewLessonDateSource::readHeld(split.newStart.date().startOfDay(),
                                              QDateTime(split.newStart.date(), QTime(23, 59, 59)), scheduleOfShown());
    const std::optional<QList<NewLessonEntity>> held = co_await std::move(read);
    if (!self || !m_splitUnseen)
        co_return;
    // Known made: the part with its start and repeat that is not the old series, nor one that
    // was there before it was sent, where that is known.
    QStringList parts;
    // A failed read is treated like an empty day: no match, and so the error view.
    for (const NewLessonEntity &series : held.value_or(QList<NewLessonEntity>()))
        if (series.id && *series.id != split.oldId && (!split.heldBefore || !split.heldBefore->contains(*series.id))
            && series.startTime == split.newSeries.startTime && series.recurrenceRule == split.newSeries.recurrenceRule)
            parts.append(*series.id);
    // Exactly one match is needed. With two alike parts, showing either could be wrong.
    if (parts.size() != 1) {
        m_loadState = LoadState::State_Error;
        redraw();
        co_return;
    }
    m_splitUnseen.reset();
    // Set before showSplit, which may set the error state itself when the students cannot be read;
    // afterwards it would hide that.
    m_loadState = LoadState::State_Success;
    auto show = showSplit(parts.first(), split.newStart, split.oldRule, split.oldEnd, split.newSeries);
    co_await std::move(show);
    if (self)
        redraw();
}

// The lesson's own schedule comes first, then the one the timetable shows; nothing when neither is
// known.
std::optional<QString> LessonDetailLogic::scheduleOfShown() const
{
    std::optional<QString> scheduleId = m_curLesson ? m_curLesson->scheduleId : std::nullopt;
    if (!scheduleId && m_lessonCache)
        scheduleId = m_lessonCache->scheduleId();
    return scheduleId;
}

// The ids of the lessons on one day. An empty set means the day was read and is free; nothing
// means it could not be read, and findSplit then gives no answer.
QCoro::Task<std::optional<QSet<QString>>> LessonDetailLogic::heldIdsOn(QDate day, std::optional<QString> scheduleId)
{
    auto read = NewLessonDateSource::readHeld(day.startOfDay(), QDateTime(day, QTime(23, 59, 59)), std::move(scheduleId));
    const std::optional<QList<NewLessonEntity>> held = co_await std::move(read);
    if (!held)
        co_return std::nullopt;
    QSet<QString> ids;
    for (const NewLessonEntity &lesson : *held)
        if (lesson.id)
            ids.insert(*lesson.id);
    co_return ids;
}

// Looks for the new part in the timetable. Nothing means no answer, an empty inner value means
// read but not there, and otherwise it is the new part's id.
QCoro::Task<std::optional<std::optional<QString>>> LessonDetailLogic::findSplit(SplitUnconfirmed split, bool spinner)
{
    // Lives until the method returns, so the spinner covers the whole wait and goes even if the
    // read is still out.
    std::optional<LoadingScope> loading;
    if (spinner)
        loading.emplace(L()->errorOutcomeChecking());
    // Without the ids held before the sending, an older series with the same start and repeat
    // could pass for the new part.
    if (!split.heldBefore)
        co_return std::nullopt;
    QPointer<LessonDetailLogic> self(this);
    // The read, or the app's settlement of the split meanwhile, whichever comes first: a
    // settlement decides, and the read then answers nobody (the spinner goes with it).
    auto wake = std::make_shared<AsyncEvent>();
    // Shared with the read, which can finish after this method has returned if a settlement woke
    // it first.
    auto found = std::make_shared<std::optional<std::optional<QString>>>();
    // Stored before the read is started, so that a settlement finds it from the beginning.
    m_splitWake = wake;
    readSplit(std::move(split), scheduleOfShown(), found, wake);
    co_await wake->wait();
    // Another look may have put its own event there meanwhile; that one must stay.
    if (self && m_splitWake == wake)
        m_splitWake.reset();
    // Still empty when a settlement came first; lookForSplit then goes by the settlement.
    co_return *found;
}

// Works only on its arguments, which it owns or shares, so it may end after the look or the detail
// is gone. It relies on heldBefore being set, which findSplit has checked.
QCoro::Task<void> LessonDetailLogic::readSplit(SplitUnconfirmed split, std::optional<QString> scheduleId,
                                               std::shared_ptr<std::optional<std::optional<QString>>> found,
                                               std::shared_ptr<AsyncEvent> wake)
{
    auto read = NewLessonDateSource::readBackDay(split.newSeries.startTime.date(), std::move(scheduleId));
    const std::optional<QList<NewLessonEntity>> held = co_await std::move(read);
    // First set to "read, not there", then replaced by the id of a match. A failed read leaves it
    // empty, which means no answer.
    if (held) {
        *found = std::optional<QString>();
        for (const NewLessonEntity &series : *held)
            if (series.id && *series.id != split.oldId && !split.heldBefore->contains(*series.id)
                && series.startTime == split.newSeries.startTime
                && series.recurrenceRule == split.newSeries.recurrenceRule) {
                *found = std::optional<QString>(series.id);
                // The first match is enough here, while showUnseenSplit insists on a single one.
                break;
            }
    }
    // Has to be reached after a failed read too, or the look would wait on until a settlement
    // came.
    wake->set();
}

// In a series only the selected occurrence gets the colour, and becomes a lesson of its own by it;
// a single lesson is changed in place.
QCoro::Task<void> LessonDetailLogic::modifyLessonColor(QColor color)
{
    if (!m_curLesson)
        co_return;
    QPointer<LessonDetailLogic> self(this);
    if (m_curLesson->isPatternLesson()) {
        OccurrenceFields fields;
        fields.color = color;
        auto request = modifyRecurrenceLesson(std::move(fields));
        // The cache, the calendar and the lesson shown have been updated by
        // modifyRecurrenceLesson, so only the drawing is left.
        if (co_await std::move(request) && self)
            redraw();
        co_return;
    }
    LessonFields fields;
    fields.color = color;
    auto request = modifyNormalLesson(std::move(fields));
    if (!co_await std::move(request) || !self)
        co_return;
    // modifyNormalLesson only sends, so the lesson, the cache and the calendar are brought up to
    // date here, after the "yes".
    m_curLesson->color = color;
    redraw();
    NewLessonDateSource::LessonPatch patch;
    patch.color = color;
    if (m_lessonCache)
        m_lessonCache->updateLesson(m_curLesson->id.value_or(QString()), patch);
    calendarUpdated(*m_curLesson);
}

// Gives the id of the lesson a note can be attached to. An occurrence of a series is first made a
// lesson of its own, with no field changed, so that the note belongs to it and not to the whole
// series. Nothing when that fails or there is no lesson.
QCoro::Task<std::optional<QString>> LessonDetailLogic::prepareCurrentOccurrenceForNote()
{
    if (!m_curLesson)
        co_return std::nullopt;
    QPointer<LessonDetailLogic> self(this);
    if (m_curLesson->isPatternLesson()) {
        auto request = modifyRecurrenceLesson({}, false);
        if (!co_await std::move(request) || !self)
            co_return std::nullopt;
        redraw();
    }
    // After the step above m_curLesson is the new lesson, so this is its id and not the series'.
    co_return std::as_const(m_curLesson->id);
}

// The changes above do not send this event themselves; it is for whoever makes a change that the
// statistics count.
void LessonDetailLogic::notifyStatisticsDataChange()
{
    EventBus::bus().emit(Events::refreshStatistics);
}
