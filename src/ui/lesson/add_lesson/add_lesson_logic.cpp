/*
 * Runs the save of the new-lesson page. onSave takes the lesson of the tab shown, holds back while
 * a different one is unsettled, warns of conflicts, posts it and ends in finishSaved, which fills
 * the cache, syncs the calendar, tells the user and asks the page to close. When the answer is
 * lost, m_unconfirmed keeps the body sent and settleUnconfirmed reads the service back; saving the
 * same body again starts with that read. The app may settle the write during a wait, which
 * followSettlement records in m_made.
 */
#include "ui/lesson/add_lesson/add_lesson_logic.h"

#include "core/app/frame_prefs.h"
#include "core/app/lesson_prefs.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/service/lesson_change_words.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/service/calendar_sync_service.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/lesson_conflict_dialog.h"
#include "ui/routers/app_routes.h"

#include <QJsonDocument>
#include <algorithm>

namespace {
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// The record id a reply gives, as text.
std::optional<QString> idOf(const QJsonValue &value)
{
    if (value.isString())
        return nonEmpty(value.toString());
    // A reply with the number 42 as id gives the text "42", so ids from either form compare alike.
    if (const std::optional<qint64> number = JsonRead::toInt(value))
        return QString::number(*number);
    return std::nullopt;
}

// Posts the lesson; the created record (with the reply's id) goes into created.
QCoro::Task<void> postLesson(NewLessonEntity lesson, std::shared_ptr<std::optional<NewLessonEntity>> created)
{
    QString path = AddLessonLogic::addLessonPath;
    RequestClient::PostOptions options{.data = lesson.convertJsonV2()};
    const std::optional<QJsonObject> reply =
        co_await RequestClient::instance().post<QJsonObject>(std::move(path), std::move(options));
    // created stays empty on this path, which onSave takes as a save that did not succeed.
    if (!reply) {
        // The lesson may exist anyway: say so rather than invite a second save.
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showError(L()->commonOperationFailed());
        co_return;
    }
    // Only the id comes from the reply; the rest of the record is what was sent. A reply without a
    // usable id still counts as a created lesson, with no id.
    lesson.id = idOf(reply->value(QStringLiteral("id")));
    *created = std::move(lesson);
}

// The same lesson as the service stores it: times, repeat and title.
bool addLessonLogicAlike(const NewLessonEntity &held, const NewLessonEntity &sent)
{
    // A missing title or repeat equals an empty one. Students and colour are not compared, so two
    // different lessons can be alike; the ids noted before sending tell them apart.
    return held.startTime == sent.startTime && held.endTime == sent.endTime
        && held.recurrenceRule.value_or(QString()) == sent.recurrenceRule.value_or(QString())
        && held.title.value_or(QString()) == sent.title.value_or(QString());
}

// The conflict dialog starts this without awaiting it, so args is taken by value and lives in the
// coroutine until the push is done.
QCoro::Task<void> openLessonDetail(QVariantMap args)
{
    if (RouteNavigator *navigator = locate<RouteNavigator>())
    {
        QString route = RouteGet::lessonDetailPage;
        co_await navigator->push(std::move(route), std::move(args));
    }
}
} // namespace

AddLessonLogic::AddLessonLogic(const QDateTime &selectedDateTime,
                               std::optional<QString> scheduleId, QObject *parent)
    : QObject(parent)
    , m_startDateTime(normalizeToFiveMinute(selectedDateTime))
    , m_scheduleId(nonEmpty(scheduleId))
{
    // The forms all begin from the same rounded start, and each is told which tab it serves.
    for (int tab = 0; tab < tabCount; ++tab)
        m_forms[tab] = std::make_shared<LessonForm>(m_startDateTime, tab);
    connect(&m_write, &FormWrite::unsettledChanged, this, &AddLessonLogic::confirmingChanged);
    connect(&m_write, &FormWrite::settled, this,
            [this](UnsettledWrites::Outcome outcome, const QString &) { followSettlement(outcome); });
}

namespace {
bool addLessonLogicSameChoices(const LessonForm &now, const LessonForm &kept)
{
    // With the repeat off, settings left over from trying it do not count as a choice. With it on,
    // one missing set of properties equals only another missing one.
    const auto sameRepeat = [&] {
        if (!now.isRecurrence)
            return true;
        if (!now.recurrenceProperties || !kept.recurrenceProperties)
            return now.recurrenceProperties == kept.recurrenceProperties;
        return *now.recurrenceProperties == *kept.recurrenceProperties;
    };
    return now.memberIds.value_or(QString()) == kept.memberIds.value_or(QString())
        && now.startDateTime == kept.startDateTime && now.durationBean.index == kept.durationBean.index
        && now.durationBean.minutes == kept.durationBean.minutes && now.isRecurrence == kept.isRecurrence
        && sameRepeat() && now.title.value_or(QString()).trimmed() == kept.title.value_or(QString()).trimmed()
        && now.color == kept.color && now.lessonHour == kept.lessonHour
        && now.reminderMinutes == kept.reminderMinutes;
}
} // namespace

void AddLessonLogic::keepChoices()
{
    m_kept.clear();
    for (const std::shared_ptr<LessonForm> &form : m_forms) {
        LessonForm copy = *form;
        // Copying the form copies just the pointer. Without a copy of its own, an edit of the
        // repeat in place would change the kept form too, and hasChoices would see no difference.
        if (copy.recurrenceProperties)
            copy.recurrenceProperties = std::make_shared<RecurrenceProperties>(*copy.recurrenceProperties);
        m_kept.append(std::move(copy));
    }
}

bool AddLessonLogic::hasChoices() const
{
    // Before keepChoices has run m_kept is empty, so the loop does not start and nothing counts as
    // chosen.
    for (int tab = 0; tab < tabCount && tab < m_kept.size(); ++tab)
        if (!addLessonLogicSameChoices(*m_forms[tab], m_kept.at(tab)))
            return true;
    return false;
}

// Outcomes other than applied leave the page open. For applied, m_made is raised before anything
// is emitted, so a save still waiting on a read-back stops instead of sending or finishing the
// lesson again.
void AddLessonLogic::followSettlement(UnsettledWrites::Outcome outcome)
{
    // Refused, it was not made: the same lesson again is a new save. Past knowing, it may still
    // be there, so saving it again looks first. Either way the page stays with its input, and
    // the app's notice says why.
    if (outcome == UnsettledWrites::Outcome::refused)
        m_unconfirmed.reset();
    if (outcome != UnsettledWrites::Outcome::applied)
        return;
    // The app's notice says it was saved, and the timetable reads its lessons again.
    m_made = true;
    m_unconfirmed.reset();
    setSaving(false);
    Q_EMIT closeRequested();
}

QDateTime AddLessonLogic::normalizeToFiveMinute(const QDateTime &dateTime)
{
    const QTime time = dateTime.time();
    const QDateTime minute(dateTime.date(), QTime(time.hour(), time.minute()));
    const int rest = time.minute() % 5;
    // Rounds up only: 10:02:40 has rest 2 and gets 3 minutes, giving 10:05, while 10:05:40 has
    // rest 0 and stays at 10:05. 23:58 carries over to 00:00 of the next day.
    return rest == 0 ? minute : minute.addSecs(qint64(5 - rest) * 60);
}

void AddLessonLogic::setSaving(bool saving)
{
    // Both the settlement and a waiting save may end the saving; the signal goes out just for the
    // first.
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged(saving);
}

QCoro::Task<void> AddLessonLogic::onSave()
{
    if (m_saving || m_made)
        co_return;
    QPointer<AddLessonLogic> self(this);
    std::optional<NewLessonEntity> lesson = m_forms.at(m_currentTab)->generateLesson();
    if (!lesson)
        co_return;
    std::optional<QString> scheduleId = m_scheduleId;
    // The page's own schedule wins, then the cache's. If neither has one, the lesson goes out
    // without it and counts as added to the default schedule.
    if (!scheduleId)
        if (NewLessonDateSource *cache = NewLessonDateSource::to())
            scheduleId = nonEmpty(cache->scheduleId());
    // Built with the schedule filled in, as it will be sent, because this body is what a later
    // save is compared with to know a retry.
    const QJsonObject body = [&lesson, &scheduleId] {
        NewLessonEntity sent = *lesson;
        sent.scheduleId = scheduleId;
        return sent.convertJsonV2();
    }();
    // QJsonObject keeps its keys sorted, so the same lesson gives the same bytes, by which m_write
    // matches it to its action.
    const QByteArray content = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Another lesson now could be a second one, should the first land.
    if (m_write.unsettledOtherThan(content)) {
        LoadingOverlay::notify(L()->writeStillConfirming());
        co_return;
    }
    // The same lesson again after a save whose answer was lost: it was checked then, and what
    // the timetable now holds may be this very lesson.
    const bool retry = m_unconfirmed && m_unconfirmed->body == body;
    // Kept from the first send: anything like it made since is this write, under its key.
    std::optional<QSet<QString>> alike = retry ? m_unconfirmed->alike : std::nullopt;
    StorageService *storage = locate<StorageService>();
    if (!retry && storage && storage->getBool(LessonPrefs::alertLessonTimeRepeat, true)) {
        NewLessonEntity checked = *lesson;
        const bool stop = co_await showLessonRepeat(std::move(checked));
        // The page may be gone after any wait, so self is tested before members are touched again.
        if (!self || stop)
            co_return;
    }
    // Without a user token nothing is sent, and the page never enters its saving state.
    if (!storage || storage->getString(FramePrefs::userToken).isEmpty())
        co_return;
    lesson->scheduleId = scheduleId;
    const bool toDefaultSchedule = !scheduleId;

    setSaving(true);
    // It may have been made since: looked for before it is sent again.
    if (retry) {
        auto look = settleUnconfirmed(*lesson, toDefaultSchedule);
        const std::optional<bool> found = co_await std::move(look);
        // Only a definite "not there" goes on to send. True means finishSaved has run, and an
        // empty result means undecided or already settled; both differ from false and end here.
        if (!self || found != false || m_made)
            co_return;
    } else {
        // What its day holds before it is sent, so that a read-back tells it from an older twin.
        auto read = alikeHeld(*lesson);
        // A failed read leaves alike empty and does not stop the send; it only makes a later
        // read-back unable to tell a new lesson from an old twin.
        alike = co_await std::move(read);
        if (!self || m_made)
            co_return;
    }
    // Shared with the request's error handler, which sets it when the answer is lost.
    auto unknown = std::make_shared<bool>(false);
    std::optional<NewLessonEntity> added;
    {
        // Held for this block only, so the sending is over before its outcome is judged below.
        const FormWrite::Sending sending = m_write.sending();
        const std::shared_ptr<WriteAction::State> action = m_write.actionFor(content);
        // Said should its outcome never be known.
        action->label = LessonChangeWords::added({lesson->title.value_or(QString()), {}, lesson->startTime});
        auto request = addLesson(*lesson, unknown, action);
        added = co_await std::move(request);
    }
    if (!self)
        co_return;
    // Tested before added, which is empty in this case as well: a lost answer must not be treated
    // as a plain failure.
    if (*unknown) {
        // Sent again only as this same body, which the service then knows.
        m_unconfirmed = Unconfirmed{body, alike};
        auto look = settleUnconfirmed(*lesson, toDefaultSchedule);
        const std::optional<bool> found = co_await std::move(look);
        // Only this result leaves the saving state to the caller. m_unconfirmed stays set, so
        // pressing save again with the same body looks first and then sends.
        if (self && found == false) {
            setSaving(false);
            LoadingOverlay::notify(L()->errorOutcomeNotFoundYet());
        }
        co_return;
    }
    // The request failed with a known outcome or brought no data: the page stays open with its
    // input.
    if (!added) {
        setSaving(false);
        co_return;
    }
    co_await finishSaved(std::move(*added), toDefaultSchedule);
}

// Who ends the saving state depends on the result: finishSaved does for true, this method for an
// empty result, and the caller for false, because a retry goes on to send while still saving.
QCoro::Task<std::optional<bool>> AddLessonLogic::settleUnconfirmed(NewLessonEntity lesson, bool toDefaultSchedule)
{
    QPointer<AddLessonLogic> self(this);
    // Noted before the read: unsettled then but settled afterwards means the app learned the
    // outcome during the wait.
    const bool unsettled = m_write.unsettled();
    auto look = findSaved(lesson, m_unconfirmed ? m_unconfirmed->alike : std::nullopt);
    const std::optional<std::optional<NewLessonEntity>> found = co_await std::move(look);
    if (!self)
        co_return std::nullopt;
    // Settled by the app while it was read: that decides (and was shown), not this read.
    if (m_made || (unsettled && !m_write.unsettled())) {
        setSaving(false);
        co_return std::nullopt;
    }
    // Two layers: an empty outer value means the read could not tell, a filled outer with an empty
    // inner means the lesson is not held, and both filled means it was found.
    if (found && *found) {
        m_write.foundApplied();
        co_await finishSaved(std::move(**found), toDefaultSchedule);
        co_return true;
    }
    if (found)
        co_return false;
    setSaving(false);
    LoadingOverlay::notify(L()->errorOutcomeUnconfirmed());
    co_return std::nullopt;
}

QCoro::Task<void> AddLessonLogic::finishSaved(NewLessonEntity lesson, bool toDefaultSchedule)
{
    QPointer<AddLessonLogic> self(this);
    setSaving(false);
    // From here the same lesson saved again is a new save, not a retry.
    m_unconfirmed.reset();
    if (NewLessonDateSource *cache = NewLessonDateSource::to()) {
        const QList<LessonRef> &held = cache->lessons();
        // The read-back may already have brought the lesson into the timetable, and adding it
        // again would show it twice. A lesson without an id matches nothing and is added.
        const bool cached = std::any_of(held.cbegin(), held.cend(),
                                        [&lesson](const LessonRef &one) { return lesson.id && one->id == lesson.id; });
        if (!cached)
            cache->addLesson(std::make_shared<NewLessonEntity>(lesson));
    }
    CalendarSyncService::Lesson synced = CalendarSyncService::lessonOf(lesson);
    co_await CalendarSyncService::instance().syncLesson(std::move(synced));
    co_await announce(std::move(lesson), toDefaultSchedule);
    // announce may wait for its dialog first, so the page is asked to close after that.
    if (self)
        Q_EMIT closeRequested();
}

QCoro::Task<std::optional<NewLessonEntity>> AddLessonLogic::addLesson(NewLessonEntity lesson,
                                                                      std::shared_ptr<bool> unknown,
                                                                      std::shared_ptr<WriteAction::State> write)
{
    // The action returns nothing, so the lesson comes back through this shared slot, which stays
    // empty if the post fails.
    auto created = std::make_shared<std::optional<NewLessonEntity>>();
    // Sent after the loading shows, as a write of the page's action.
    PageRequest::Action action = [lesson, created, write] {
        return WriteAction::within(write, [&] { return postLesson(lesson, created); });
    };
    PageRequest::Options options;
    // Returns true just for a lost answer, about which onSave speaks after its read-back; other
    // failures return false.
    options.onError = [unknown](const ApiException &failure) {
        *unknown = failure.isOutcomeUnknown();
        return *unknown;
    };
    co_await PageRequest::request(std::move(action), std::move(options));
    co_return std::move(*created);
}

QCoro::Task<std::optional<QSet<QString>>> AddLessonLogic::alikeHeld(NewLessonEntity lesson)
{
    const QDate day = lesson.startTime.date();
    auto read = NewLessonDateSource::readHeld(day.startOfDay(), QDateTime(day, QTime(23, 59, 59)), lesson.scheduleId);
    const std::optional<QList<NewLessonEntity>> held = co_await std::move(read);
    // Not the same as an empty set: that says nothing like it was there, so any match later is
    // new, while this says it is not known.
    if (!held)
        co_return std::nullopt;
    QSet<QString> ids;
    // Records without an id are passed over, since they could not be recognised again in the
    // read-back.
    for (const NewLessonEntity &one : *held)
        if (one.id && addLessonLogicAlike(one, lesson))
            ids.insert(*one.id);
    co_return ids;
}

QCoro::Task<std::optional<std::optional<NewLessonEntity>>> AddLessonLogic::findSaved(NewLessonEntity lesson,
                                                                                     std::optional<QSet<QString>> alike)
{
    LoadingScope loading(L()->errorOutcomeChecking());
    auto read = NewLessonDateSource::readBackDay(lesson.startTime.date(), lesson.scheduleId);
    const std::optional<QList<NewLessonEntity>> held = co_await std::move(read);
    if (!held)
        co_return std::nullopt;
    // With 7 noted before and a day now holding 7 and 12, both alike, 7 is skipped and 12 is the
    // new lesson. If only 7 is there, the loop ends without a find.
    for (const NewLessonEntity &candidate : *held) {
        if (!candidate.id || !addLessonLogicAlike(candidate, lesson))
            continue;
        // Without what was there before, one like it may be an older twin: only the app's
        // asking with the key can tell.
        if (!alike)
            co_return std::nullopt;
        if (!alike->contains(*candidate.id))
            co_return std::optional<NewLessonEntity>(candidate);
    }
    // The outer value is filled and the inner one empty: the day was read and the lesson is not in
    // it.
    co_return std::optional<NewLessonEntity>();
}

QCoro::Task<void> AddLessonLogic::announce(NewLessonEntity lesson, bool toDefaultSchedule)
{
    const auto texts = L();
    // This case needs an answer from the user, so it is a dialog that a tap outside does not
    // close; otherwise a passing message is enough.
    if (toDefaultSchedule) {
        AppDialogRequest request;
        request.type = AppDialogType::info;
        request.title = texts->lessonAddedToDefaultTitle();
        request.content = texts->lessonAddedToDefaultMsg();
        request.barrierDismissible = false;
        co_await AppDialog::show(std::move(request));
        co_return;
    }
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showSuccess(texts->lessonAddSuccess() + QLatin1Char('\n') + lesson.getTimeStr());
}

QCoro::Task<bool> AddLessonLogic::showLessonRepeat(NewLessonEntity lesson)
{
    NewLessonDateSource *cache = NewLessonDateSource::to();
    // Without a cache there is nothing to compare with, so the save goes on unwarned.
    const QList<LessonRef> found = cache ? cache->timeAvailable(lesson) : QList<LessonRef>();
    if (found.isEmpty())
        co_return false;
    // The dialog gets copies, so it does not depend on the cache's list staying the same while it
    // is open.
    QList<NewLessonEntity> conflicts;
    for (const LessonRef &conflict : found)
        conflicts << *conflict;
    LessonConflictAction openLesson = [](const NewLessonEntity &conflict) {
        // An occurrence of a series opens its series at that occurrence.
        const bool occurrence = conflict.type == 0 && conflict.recurrenceId;
        openLessonDetail({{QStringLiteral("lessonId"),
                           occurrence ? *conflict.recurrenceId : conflict.id.value_or(QString())},
                          {QStringLiteral("selectedDateTime"), conflict.startTime}});
    };
    QPointer<AddLessonLogic> self(this);
    const std::optional<LessonConflictResult> result =
        co_await showLessonConflictDialog(m_host, std::move(conflicts), std::move(openLesson));
    // A dialog that ends without a result stops the save.
    if (!result)
        co_return true;
    // Stored before the choice is looked at, so it also holds when the user stops this save.
    if (result->dontAskAgain) {
        if (StorageService *storage = locate<StorageService>()) {
            QString key = LessonPrefs::alertLessonTimeRepeat;
            co_await storage->setBool(std::move(key), false);
        }
    }
    // The dialog says whether to go on, the caller asks whether to stop, hence the negation.
    co_return !result->proceed;
}
#include "moc_add_lesson_logic.cpp"
