#include "core/service/new_lesson_date_source.h"

#include "core/util/worker_thread.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/bean/lesson/first_load_lesson_entity.h"
#include "core/bean/lesson/home_normal_lesson_entity.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/write_records.h"
#include "core/util/async_event.h"
#include "core/eventbus/events.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/json/json_convert.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "core/util/local_zone.h"
#include "core/util/worker_thread.h"

#include <QDebug>
#include <QMultiHash>
#include <QPointer>
#include <algorithm>

namespace {
void print(const QString &line)
{
    qInfo().noquote() << QStringLiteral("[NewLessonDateSource] ") + line;
}

// The excluded starts of an entry: decimal millisecond texts, unreadable ones left out.
QList<QDateTime> exclusionTimes(const HomeNormalLessonExceptDatetime &entry)
{
    QList<QDateTime> times;
    for (const QString &text : entry.datetimes.value_or(QList<QString>{})) {
        bool ok = false;
        const qint64 ms = text.trimmed().toLongLong(&ok);
        if (ok)
            times.append(QDateTime::fromMSecsSinceEpoch(ms));
    }
    return times;
}

// The record an occurrence deleted from its series leaves on the server: it is never shown,
// and its start stays excluded from the series.
bool isDeletedOccurrence(const NewLessonEntity &lesson)
{
    return lesson.states == 4 && !lesson.isPatternLesson();
}

// A reply's data as T: null or absent data is an empty reply; data that cannot be read at all
// gives nothing.
template <class T>
std::optional<T> lessonReplyOf(const std::optional<QJsonValue> &data)
{
    if (!data || data->isNull() || data->isUndefined())
        return T{};
    const JsonRead::RepeatedTimes repeatedTimes;
    return JsonConvert::convert<T>(*data);
}

// Cached lessons found by equality in constant time, so merging a reply costs its length.
class LessonCacheLookup {
public:
    explicit LessonCacheLookup(const QList<LessonRef> &lessons)
    {
        m_byHash.reserve(lessons.size());
        for (const LessonRef &lesson : lessons)
            insert(lesson);
    }
    void insert(const LessonRef &lesson) { m_byHash.insert(qHash(*lesson), lesson); }
    LessonRef find(const NewLessonEntity &lesson) const { return find(lesson, qHash(lesson)); }
    // With the lesson's qHash, worked out elsewhere.
    LessonRef find(const NewLessonEntity &lesson, size_t hash) const
    {
        for (auto [it, end] = m_byHash.equal_range(hash); it != end; ++it)
            if (**it == lesson)
                return *it;
        return nullptr;
    }

private:
    QMultiHash<size_t, LessonRef> m_byHash;
};

// A range's reply made ready on a worker thread: each lesson's record, hash and appointment
// are made there, so that merging thousands costs the window's thread a lookup each.
struct LessonRangeRead {
    struct Lesson {
        size_t hash = 0;
        LessonRef lesson;
        Appointment appointment;
    };
    // In the reply's order, a lesson given twice once, deleted occurrences left out.
    QList<Lesson> lessons;
    // Indexes into lessons in the order of their starts, as the calendar keeps them, and
    // their appointments so: told as they are when all are new.
    QList<qsizetype> byStart;
    QList<Appointment> appointmentsByStart;
    QList<NewLessonEntity> deleted;
    QList<HomeNormalLessonExceptDatetime> exclusions;
    bool empty = true;
};
} // namespace

NewLessonDateSource::NewLessonDateSource(QObject *parent)
    : CalendarDataSource(parent)
{
    // A lesson change whose answer was lost, settled or to be read back: the timetable shows
    // what the service holds. The change was told of; a read that fails after it is the
    // timetable's failure, shown in its place, never a toast over the change's words.
    const auto readBack = [this](const QVariant &payload) {
        if (touchesLessons(payload) && isSignedIn())
            readAgain(true);
    };
    m_settlements.on(Events::writeSettled, readBack);
    m_settlements.on(Events::writeReadBack, readBack);
}

bool NewLessonDateSource::touchesLessons(const QVariant &payload)
{
    return WriteRecords::settledChanges(payload, u"lesson", {u"lesson", u"schedule/", u"ai/"});
}

NewLessonDateSource *NewLessonDateSource::to()
{
    return locate<NewLessonDateSource>();
}

LessonRef NewLessonDateSource::lessonOf(const Appointment &appointment)
{
    return appointment.payload.value<LessonRef>();
}

bool NewLessonDateSource::isSignedIn() const
{
    const StorageService *storage = locate<StorageService>();
    return storage && !storage->getString(FramePrefs::userToken).isEmpty();
}

void NewLessonDateSource::handleLoadMore(const QDate &firstDay, const QDate &lastDay)
{
    m_startDateTime = firstDay.startOfDay();
    m_endDateTime = QDateTime(lastDay, QTime(23, 59, 59));
    if (!isSignedIn()) {
        notify(Change::Reset, {});
        return;
    }
    loadInBackground(m_startDateTime, m_endDateTime);
}

QCoro::Task<void> NewLessonDateSource::loadInBackground(QDateTime start, QDateTime end)
{
    try {
        co_await loadLesson(start, end);
    } catch (const ApiException &failure) {
        // An ended session offers the sign-in; any other failure is said by the timetable's
        // error view alone (loadError), since a toast over it would say it twice.
        if (failure.isAuthenticationFailure())
            PageRequest::handleException(failure);
    } catch (const std::exception &error) {
        print(QStringLiteral("load failed: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> NewLessonDateSource::loadLesson(QDateTime start, QDateTime end)
{
    QPointer<NewLessonDateSource> self(this);
    const quint64 generation = m_generation;
    if (const std::shared_ptr<FirstLoad> running = m_loading) {
        co_await running->done.wait();
        if (!self)
            co_return;
        if (running->error)
            std::rethrow_exception(running->error);
        // A failed first load is retried by the next request, not by everyone who waited.
        if (running->failed || generation != m_generation) {
            notify(Change::Add, {});
            co_return;
        }
    }
    if (isLoaded(start, end)) {
        notify(Change::Add, {});
        co_return;
    }
    addLoadedRange(start, end);
    if (m_needFirstLoad) {
        const std::shared_ptr<FirstLoad> load = co_await runFirstLoad();
        if (!self)
            co_return;
        if (generation != m_generation) {
            notify(Change::Add, {});
            co_return;
        }
        if (load->failed)
            removeLoadedRange(start, end);
        co_return;
    }
    co_await loadNormalLesson(start, end);
}

QCoro::Task<void> NewLessonDateSource::loadData()
{
    // Nothing was asked for yet; the calendar's first request makes the first load.
    if (!m_startDateTime.isValid())
        co_return;
    co_await runFirstLoad();
}

QCoro::Task<void> NewLessonDateSource::refresh()
{
    clearData();
    co_await loadData();
}

QCoro::Task<bool> NewLessonDateSource::switchSchedule(std::optional<QString> scheduleId)
{
    return readSchedule(std::move(scheduleId), false);
}

QCoro::Task<bool> NewLessonDateSource::readSchedule(std::optional<QString> scheduleId, bool failureInPlace)
{
    QPointer<NewLessonDateSource> self(this);
    if (!m_startDateTime.isValid()) {
        m_scheduleId = scheduleId;
        clearData();
        co_return true;
    }
    // The other schedule's lessons are fetched before anything shown is given up.
    const std::optional<QString> shown = std::exchange(m_scheduleId, scheduleId);
    const QJsonObject body = rangeBody(m_startDateTime, m_endDateTime);
    m_scheduleId = shown;
    const quint64 generation = m_generation;
    auto failure = std::make_shared<std::shared_ptr<ApiException>>();
    RequestClient::PostOptions options{
        .data = body, .onError = [failure](const ApiException &error) { *failure = error.clone(); }};
    auto request = RequestClient::instance().post<QJsonValue>(firstLoadPath, std::move(options));
    const std::optional<QJsonValue> data = co_await std::move(request);
    if (!self || m_generation != generation)
        co_return false;
    const std::optional<FirstLoadLessonEntity> reply =
        *failure ? std::nullopt : lessonReplyOf<FirstLoadLessonEntity>(data);
    if (!reply) {
        // An ended session offers the sign-in wherever the read was asked for.
        if (failureInPlace && !(*failure && (*failure)->isAuthenticationFailure())) {
            const QString why = *failure ? (*failure)->msg().value_or(QString()) : QString();
            setLoadError(why.isEmpty() ? L()->commonLoadFailed() : why);
        } else if (*failure) {
            PageRequest::handleException(**failure);
        } else if (LoadingOverlay *overlay = LoadingOverlay::find()) {
            overlay->showError(L()->commonLoadFailed());
        }
        co_return false;
    }
    m_scheduleId = scheduleId;
    clearData();
    m_firstLoadLessonStartDateTime = m_startDateTime;
    addLoadedRange(m_startDateTime, m_endDateTime);
    mergeFirstLoad(*reply);
    m_needFirstLoad = false;
    notifyLessons(Change::Reset, m_lessons);
    EventBus::bus().emit(Events::refreshHome, QVariant::fromValue(LessonEvent{}));
    co_return true;
}

QCoro::Task<bool> NewLessonDateSource::readAgain(bool failureInPlace)
{
    if (!m_startDateTime.isValid())
        co_return true;
    // One read at a time: a second asker (a settled write and the screen's own read-back)
    // takes the answer of the one running instead of cutting it off.
    if (const std::shared_ptr<AsyncResult<bool>> running = m_readingAgain) {
        const bool read = co_await running->wait();
        co_return read;
    }
    const auto reading = std::make_shared<AsyncResult<bool>>();
    m_readingAgain = reading;
    QPointer<NewLessonDateSource> self(this);
    auto request = readSchedule(m_scheduleId, failureInPlace);
    const bool read = co_await std::move(request);
    if (self && self->m_readingAgain == reading)
        self->m_readingAgain.reset();
    reading->set(read);
    co_return read;
}

QCoro::Task<std::optional<QList<NewLessonEntity>>>
NewLessonDateSource::readHeld(QDateTime start, QDateTime end, std::optional<QString> scheduleId)
{
    QJsonObject body{{QStringLiteral("startTime"), start.toMSecsSinceEpoch()},
                     {QStringLiteral("endTime"), end.toMSecsSinceEpoch()}};
    if (scheduleId && !scheduleId->isEmpty())
        body.insert(QStringLiteral("scheduleId"), *scheduleId);
    RequestClient::PostOptions options{.data = std::move(body), .onError = [](const ApiException &) {}};
    auto request = RequestClient::instance().post<QJsonValue>(firstLoadPath, std::move(options));
    const std::optional<QJsonValue> data = co_await std::move(request);
    if (!data)
        co_return std::nullopt;
    std::optional<FirstLoadLessonEntity> reply;
    try {
        reply = lessonReplyOf<FirstLoadLessonEntity>(data);
    } catch (const std::exception &error) {
        print(QStringLiteral("read back failed: ") + QString::fromUtf8(error.what()));
    }
    if (!reply)
        co_return std::nullopt;
    QList<NewLessonEntity> held = reply->loopLessonList.value_or(QList<NewLessonEntity>());
    held.append(reply->normalLessonList.value_or(QList<NewLessonEntity>()));
    co_return held;
}

QCoro::Task<std::optional<QList<NewLessonEntity>>>
NewLessonDateSource::readBackDay(QDate day, std::optional<QString> scheduleId)
{
    QPointer<NewLessonDateSource> cache = to();
    auto read = readHeld(day.startOfDay(), QDateTime(day, QTime(23, 59, 59)), std::move(scheduleId));
    std::optional<QList<NewLessonEntity>> held = co_await std::move(read);
    if (held && cache) {
        auto again = cache->readAgain();
        co_await std::move(again);
    }
    co_return held;
}

void NewLessonDateSource::clearData()
{
    ++m_generation;
    m_needFirstLoad = true;
    const bool hadLessons = !m_lessons.isEmpty();
    m_lessons.clear();
    m_recurrenceLessonMap.clear();
    m_loadedRanges.clear();
    setLoadError(std::nullopt);
    if (hadLessons)
        notify(Change::Reset, {});
}

void NewLessonDateSource::setLoadError(const std::optional<QString> &message)
{
    if (m_loadError == message)
        return;
    m_loadError = message;
    Q_EMIT loadErrorChanged();
}

QCoro::Task<void> NewLessonDateSource::loadLessonForStatistics(QDateTime start, QDateTime end)
{
    if (m_needFirstLoad)
        co_return;
    co_await loadLesson(start, end);
}

bool NewLessonDateSource::isLoaded(const QDateTime &start, const QDateTime &end) const
{
    return std::any_of(m_loadedRanges.cbegin(), m_loadedRanges.cend(), [&](const Range &range) {
        return range.first <= start && range.second >= end;
    });
}

void NewLessonDateSource::addLoadedRange(const QDateTime &start, const QDateTime &end)
{
    const Range range(start, end);
    if (!m_loadedRanges.contains(range))
        m_loadedRanges.append(range);
}

void NewLessonDateSource::removeLoadedRange(const QDateTime &start, const QDateTime &end)
{
    m_loadedRanges.removeOne(Range(start, end));
}

QCoro::Task<std::shared_ptr<NewLessonDateSource::FirstLoad>> NewLessonDateSource::runFirstLoad()
{
    QPointer<NewLessonDateSource> self(this);
    while (const std::shared_ptr<FirstLoad> running = m_loading) {
        co_await running->done.wait();
        if (!self || running->error || running->generation == m_generation) {
            if (running->error)
                std::rethrow_exception(running->error);
            co_return running;
        }
        // It began before a clear: its reply was dropped, so load again.
    }

    auto load = std::make_shared<FirstLoad>();
    load->generation = m_generation;
    m_loading = load;
    m_firstLoadLessonStartDateTime = m_startDateTime;
    bool merged = false;
    try {
        merged = co_await firstLoadLessonNew(load->generation);
    } catch (...) {
        load->error = std::current_exception();
    }
    load->failed = !merged;
    if (self) {
        if (m_loading == load)
            m_loading.reset();
        // After a failure the next request tries again, series included.
        if (merged)
            m_needFirstLoad = false;
    }
    load->done.set();
    if (load->error)
        std::rethrow_exception(load->error);
    co_return load;
}

QJsonObject NewLessonDateSource::rangeBody(const QDateTime &start, const QDateTime &end) const
{
    QJsonObject body{{QStringLiteral("startTime"), start.toMSecsSinceEpoch()},
                     {QStringLiteral("endTime"), end.toMSecsSinceEpoch()}};
    if (m_scheduleId && !m_scheduleId->isEmpty())
        body.insert(QStringLiteral("scheduleId"), *m_scheduleId);
    return body;
}

QCoro::Task<bool> NewLessonDateSource::firstLoadLessonNew(quint64 generation)
{
    QPointer<NewLessonDateSource> self(this);
    auto failed = std::make_shared<std::optional<QString>>();
    RequestClient::PostOptions options{
        .data = rangeBody(m_startDateTime, m_endDateTime),
        .onError = [self, failed, generation](const ApiException &failure) {
            const QString msg = failure.msg().value_or(QString());
            *failed = msg.isEmpty() ? L()->commonLoadFailed() : msg;
            if (!self || self->m_generation != generation)
                return;
            // An ended session offers the sign-in; the rest is the timetable's error view's.
            if (failure.isAuthenticationFailure())
                PageRequest::handleException(failure);
        }};
    auto request = RequestClient::instance().post<QJsonValue>(firstLoadPath, std::move(options));
    const std::optional<QJsonValue> data = co_await std::move(request);
    if (!self || m_generation != generation)
        co_return false;
    std::optional<FirstLoadLessonEntity> reply;
    if (!*failed) {
        reply = lessonReplyOf<FirstLoadLessonEntity>(data);
        if (!reply) {
            print(QStringLiteral("firstLoadLessonData: reply unreadable"));
            *failed = L()->commonLoadFailed();
        }
    }
    mergeFirstLoad(reply.value_or(FirstLoadLessonEntity{}));
    setLoadError(*failed);
    notifyLessons(Change::Reset, m_lessons);
    EventBus::bus().emit(Events::refreshHome, QVariant::fromValue(LessonEvent{}));
    co_return !*failed;
}

void NewLessonDateSource::mergeFirstLoad(const FirstLoadLessonEntity &reply)
{
    QList<LessonRef> fresh;
    LessonCacheLookup known(m_lessons);
    // A lesson cached already (a load without a clear) stays the one object everyone holds.
    auto cachedOrNew = [&](const NewLessonEntity &lesson) {
        if (LessonRef cached = known.find(lesson))
            return cached;
        fresh.append(std::make_shared<NewLessonEntity>(lesson));
        known.insert(fresh.last());
        return fresh.last();
    };
    for (const NewLessonEntity &series : reply.loopLessonList.value_or(QList<NewLessonEntity>{})) {
        const LessonRef cached = cachedOrNew(series);
        if (cached->id)
            m_recurrenceLessonMap.insert(*cached->id, cached);
    }
    for (const HomeNormalLessonExceptDatetime &entry :
         reply.exceptDatetimeGroupByLessonIds.value_or(QList<HomeNormalLessonExceptDatetime>{})) {
        if (const LessonRef series = m_recurrenceLessonMap.value(entry.lessonId.value_or(QString())))
            series->exceptionDates = exclusionTimes(entry);
    }
    for (const NewLessonEntity &lesson : reply.normalLessonList.value_or(QList<NewLessonEntity>{})) {
        if (isDeletedOccurrence(lesson))
            excludeDeleted(lesson);
        else
            cachedOrNew(lesson);
    }
    m_lessons.append(fresh);
}

LessonRef NewLessonDateSource::excludeDeleted(const NewLessonEntity &deleted)
{
    const LessonRef series = m_recurrenceLessonMap.value(deleted.recurrenceId.value_or(QString()));
    if (!series)
        return nullptr;
    if (!series->exceptionDates)
        series->exceptionDates.emplace();
    if (!series->exceptionDates->contains(deleted.startTime))
        series->exceptionDates->append(deleted.startTime);
    return series;
}

QCoro::Task<void> NewLessonDateSource::loadNormalLesson(QDateTime start, QDateTime end)
{
    QPointer<NewLessonDateSource> self(this);
    const quint64 generation = m_generation;
    QJsonObject body = rangeBody(start, end);
    // The series window only grows backwards: later dates need no series, earlier ones
    // those of the span newly uncovered.
    const QDateTime oldWindowStart = m_firstLoadLessonStartDateTime;
    const bool widens = oldWindowStart.isValid() && start < oldWindowStart;
    body.insert(QStringLiteral("isLoadRecurrenceLesson"), widens ? 1 : 0);
    if (widens) {
        body.insert(QStringLiteral("recurrenceStartDateTime"), start.toMSecsSinceEpoch());
        body.insert(QStringLiteral("recurrenceEndDateTime"), oldWindowStart.toMSecsSinceEpoch());
        m_firstLoadLessonStartDateTime = start;
    }

    // Not loaded after all: the next request for these days asks again.
    auto forget = [&] {
        removeLoadedRange(start, end);
        if (widens && m_firstLoadLessonStartDateTime == start)
            m_firstLoadLessonStartDateTime = oldWindowStart;
    };
    RequestClient::PostOptions options{.data = std::move(body)};
    auto request = RequestClient::instance().post<QJsonValue>(rangeLoadPath, std::move(options));
    std::optional<QJsonValue> data;
    try {
        data = co_await std::move(request);
    } catch (const ApiException &failure) {
        if (self && m_generation == generation) {
            print(QStringLiteral("loadNormalLesson error: ") + QString::fromUtf8(failure.what()));
            forget();
            const QString msg = failure.msg().value_or(QString());
            setLoadError(msg.isEmpty() ? L()->commonLoadFailed() : msg);
            notify(Change::Add, {});
        }
        throw;
    }
    if (!self)
        co_return;
    if (m_generation != generation) {
        notify(Change::Add, {});
        co_return;
    }
    // A period of thousands of lessons is read and made into records on a thread of its own.
    auto reading = WorkerThread::run([data = std::move(data)]() -> std::optional<LessonRangeRead> {
        std::optional<HomeNormalLessonEntity> reply = lessonReplyOf<HomeNormalLessonEntity>(data);
        if (!reply)
            return std::nullopt;
        LessonRangeRead read;
        read.empty = !reply->lessons && !reply->exceptDatetime;
        read.exclusions = reply->exceptDatetime.value_or(QList<HomeNormalLessonExceptDatetime>{});
        QMultiHash<size_t, qsizetype> given;
        QList<NewLessonEntity> lessons = std::move(reply->lessons).value_or(QList<NewLessonEntity>{});
        for (NewLessonEntity &lesson : lessons) {
            if (isDeletedOccurrence(lesson)) {
                read.deleted.append(std::move(lesson));
                continue;
            }
            const size_t hash = qHash(lesson);
            const auto [first, last] = given.equal_range(hash);
            if (std::any_of(first, last, [&](qsizetype i) { return *read.lessons.at(i).lesson == lesson; }))
                continue;
            given.insert(hash, read.lessons.size());
            auto record = std::make_shared<NewLessonEntity>(std::move(lesson));
            read.lessons.append({hash, record, appointmentOf(record)});
        }
        QList<qint64> starts;
        starts.reserve(read.lessons.size());
        for (const LessonRangeRead::Lesson &lesson : std::as_const(read.lessons)) {
            read.byStart.append(read.byStart.size());
            starts.append(LocalZone::wallClockMs(lesson.appointment.start));
        }
        std::stable_sort(read.byStart.begin(), read.byStart.end(),
                         [&starts](qsizetype a, qsizetype b) { return starts.at(a) < starts.at(b); });
        read.appointmentsByStart.reserve(read.byStart.size());
        for (const qsizetype i : std::as_const(read.byStart))
            read.appointmentsByStart.append(read.lessons.at(i).appointment);
        return read;
    });
    const std::optional<LessonRangeRead> read = co_await std::move(reading);
    if (!self)
        co_return;
    if (m_generation != generation) {
        notify(Change::Add, {});
        co_return;
    }
    if (!read) {
        print(QStringLiteral("loadNormalLesson: reply unreadable"));
        forget();
        setLoadError(L()->commonLoadFailed());
        notify(Change::Add, {});
        co_return;
    }
    setLoadError(std::nullopt);
    if (read->empty) {
        notify(Change::Add, {});
        co_return;
    }

    // What the cache holds already stays the one object everyone holds.
    QList<bool> isNew(read->lessons.size(), false);
    QList<LessonRef> added;
    const LessonCacheLookup known(m_lessons);
    for (qsizetype i = 0; i < read->lessons.size(); ++i) {
        const LessonRef &cached = read->lessons.at(i).lesson;
        if (known.find(*cached, read->lessons.at(i).hash))
            continue;
        isNew[i] = true;
        if (cached->isPatternLesson() && cached->id)
            m_recurrenceLessonMap.insert(*cached->id, cached);
        added.append(cached);
    }
    m_lessons.append(added);

    QList<LessonRef> reset;
    for (const HomeNormalLessonExceptDatetime &entry : read->exclusions) {
        const LessonRef series = m_recurrenceLessonMap.value(entry.lessonId.value_or(QString()));
        if (!series || !entry.datetimes || entry.datetimes->isEmpty())
            continue;
        if (!series->exceptionDates)
            series->exceptionDates.emplace();
        series->exceptionDates->append(exclusionTimes(entry));
        if (!reset.contains(series))
            reset.append(series);
    }
    for (const NewLessonEntity &lesson : read->deleted)
        if (const LessonRef series = excludeDeleted(lesson); series && !reset.contains(series))
            reset.append(series);

    // One notification: the new lessons in the order of their starts, and the series whose
    // exclusions changed as they are now (a new one among them only so).
    QList<Appointment> told;
    if (reset.isEmpty() && added.size() == read->lessons.size()) {
        told = read->appointmentsByStart;
    } else {
        told.reserve(added.size() + reset.size());
        for (const qsizetype i : read->byStart)
            if (isNew.at(i) && !reset.contains(read->lessons.at(i).lesson))
                told.append(read->lessons.at(i).appointment);
    }
    if (reset.isEmpty()) {
        notify(Change::Add, told);
        co_return;
    }
    told.append(appointmentsOf(reset));
    notify(Change::Reset, told);
}
#include "moc_new_lesson_date_source.cpp"
