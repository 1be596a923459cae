/*
 * Reads a period's appointments from the lesson cache, keeps those of one type and publishes them
 * with a title and load state through changed(). Each refresh gets a generation number and an
 * event of its own, so a slow older read can neither overwrite a newer one nor leave a waiter
 * hanging. Cards then ask for single lessons by index, which are converted on demand. The export
 * waits for the newest read, fetches the attendance records still missing and hands both to the
 * workbook code. Code after a co_await checks that the object still exists before it touches a
 * member.
 */
#include "ui/statistics/lesson_list_page_logic.h"

#include "core/app/clock.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_names.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/statistics_service.h"
#include "core/util/statistics_lesson_excel_export.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <algorithm>

LessonListPageLogic::LessonListPageLogic(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_start(clock.now())
    , m_end(clock.now())
{
}

void LessonListPageLogic::onInit(const QVariantMap &arguments)
{
    // A missing key keeps the member's default: type 3, which matches no case and so means all
    // lessons, and the construction time for both ends. All of this must be set before
    // refreshData, which reads it.
    if (arguments.contains(QStringLiteral("lessonType")))
        m_lessonType = arguments.value(QStringLiteral("lessonType")).toInt();
    if (const QDateTime start = arguments.value(QStringLiteral("startDateTime")).toDateTime(); start.isValid())
        m_start = start;
    if (const QDateTime end = arguments.value(QStringLiteral("endDateTime")).toDateTime(); end.isValid())
        m_end = end;
    indexLessonMemberData(arguments.value(QStringLiteral("lessonMemberData")));
    refreshData();
    m_events.on(Events::refreshStatistics, [this](const QVariant &) { refreshData(); });
}

void LessonListPageLogic::onClose()
{
    // Stops further refreshes only; a read already under way still finishes and emits changed()
    // while the object lives.
    m_events.clear();
}

void LessonListPageLogic::indexLessonMemberData(const QVariant &argument)
{
    using Rows = QList<StatisticsResponseV3LessonMemberData>;
    m_records.clear();
    // The old records are gone by now, so an argument that is absent or of another type leaves the
    // map empty.
    if (argument.metaType() != QMetaType::fromType<Rows>())
        return;
    for (const StatisticsResponseV3LessonMemberData &row : argument.value<Rows>())
        if (row.lessonId)
            m_records[QString::number(*row.lessonId)].append(row);
}

bool LessonListPageLogic::isOfType(int states, const QDateTime &start, int lessonType, const QDateTime &now)
{
    // State 0 is split by the start: with now at 10:00, a lesson of 10:01 is type 1 and one of
    // 10:00 is type 4, so none is in both.
    switch (lessonType) {
    case 0:
        return states == 1;
    case 1:
        return states == 0 && start > now;
    case 2:
        return states == 3;
    case 4:
        // A lesson starting right now is already overdue.
        return states == 0 && start <= now;
    default:
        return true;
    }
}

QList<NewLessonEntity> LessonListPageLogic::lessonsOfType(const QList<NewLessonEntity> &lessons, int lessonType,
                                                          const QDateTime &now)
{
    QList<NewLessonEntity> kept;
    for (const NewLessonEntity &lesson : lessons)
        if (isOfType(lesson.states, lesson.startTime, lessonType, now))
            kept.append(lesson);
    return kept;
}

QString LessonListPageLogic::titleFor(int lessonType, int count)
{
    const auto l = L();
    switch (lessonType) {
    case 0:
        return l->statDoneCount(count);
    case 1:
        return l->statUpcomingCount(count);
    case 2:
        return l->statAskLeaveCount(count);
    case 4:
        return l->statOverdueCount(count);
    default:
        return l->statAllLessons(count);
    }
}

QString LessonListPageLogic::emptyTextFor(int lessonType)
{
    const auto l = L();
    switch (lessonType) {
    case 0:
        return l->statNoMoreDone();
    case 1:
        return l->statNoMoreUpcoming();
    case 2:
        return l->statNoAskLeave();
    case 4:
        return l->statNoMoreOverdue();
    default:
        return l->statNoLessonData();
    }
}

void LessonListPageLogic::refreshData()
{
    // The new event must be in place before readLessons starts, which keeps its own pointer to it.
    // Dropping the returned task does not stop the read, as a QCoro task runs on without its
    // handle.
    m_read = std::make_shared<AsyncEvent>();
    readLessons(++m_generation);
}

QCoro::Task<void> LessonListPageLogic::readLessons(quint64 generation)
{
    QPointer<LessonListPageLogic> self(this);
    const std::shared_ptr<AsyncEvent> read = m_read;
    QList<Appointment> kept;
    if (NewLessonDateSource *cache = NewLessonDateSource::to()) {
        // The filter captures the type and a single now by value and no this, so it does not
        // depend on members that may change or vanish during the read.
        auto reading = cache->withVisibleAppointments(
            m_start.date(), m_end.date(),
            [type = m_lessonType, now = m_clock.now()](QList<Appointment> visible) {
                QList<Appointment> ofType;
                for (Appointment &appointment : visible)
                    if (isOfType(appointment.states, appointment.start, type, now))
                        ofType.append(std::move(appointment));
                // Stable, so lessons with the same start keep the order the cache gave them.
                std::stable_sort(ofType.begin(), ofType.end(),
                                 [](const Appointment &a, const Appointment &b) { return a.start < b.start; });
                return ofType;
            });
        kept = co_await std::move(reading);
    }
    // A newer read or none: who waits for this one looks again.
    if (!self || generation != m_generation) {
        // Set even for a dropped read: if refresh 2 overtakes refresh 1, an export waiting on
        // event 1 wakes here and goes on to wait for event 2.
        read->set();
        co_return;
    }
    // Without a cache, kept is still empty here, and the page shows a count of 0 and the empty
    // state.
    m_pageTitle = titleFor(m_lessonType, int(kept.size()));
    m_shown = std::move(kept);
    // Must stay as long as m_shown, since both share an index. This also drops earlier
    // conversions, so references from lessonAt do not outlive a refresh.
    m_converted.assign(std::size_t(m_shown.size()), std::nullopt);
    m_loadState = m_shown.isEmpty() ? LoadState::State_Empty : LoadState::State_Success;
    // Comes after all members are assigned, because waiters and the slots of changed() read them.
    read->set();
    Q_EMIT changed();
}

const NewLessonEntity &LessonListPageLogic::lessonAt(int index) const
{
    // Converts at the first request and keeps the result, hence the mutable member in a const
    // method. The index must be in range; at() throws otherwise.
    std::optional<NewLessonEntity> &lesson = m_converted.at(std::size_t(index));
    if (!lesson)
        lesson = NewLessonDateSource::convertAppointmentToObject(m_shown.at(index));
    return *lesson;
}

QString LessonListPageLogic::cardKey(int index) const
{
    // An absent member list is written as "-", which tells it from an empty one.
    const Appointment &lesson = m_shown.at(index);
    // The records known change every card's attendance line.
    return QStringList{lesson.id, lesson.recurrenceId, QString::number(lesson.start.toMSecsSinceEpoch()),
                       QString::number(lesson.end.toMSecsSinceEpoch()), lesson.subject, lesson.color.name(QColor::HexArgb),
                       QString::number(lesson.states), QString::number(lesson.lessonHour),
                       lesson.memberIds.value_or(QStringLiteral("-")), QString::number(m_records.size())}
        .join(u'\n');
}

QList<NewLessonEntity> LessonListPageLogic::lessonList() const
{
    QList<NewLessonEntity> lessons;
    lessons.reserve(m_shown.size());
    // Converts every shown lesson not yet asked for, so this costs far more than a single lessonAt
    // on a long period.
    for (int index = 0; index < int(m_shown.size()); ++index)
        lessons.append(lessonAt(index));
    return lessons;
}

QList<StatisticsResponseV3LessonMemberData> LessonListPageLogic::getMemberData(const NewLessonEntity &lesson) const
{
    return StatisticsLessonExcelExport::membersForLesson(lesson, m_records);
}

void LessonListPageLogic::onItemClick(int index)
{
    if (index < 0 || index >= lessonCount())
        return;
    const NewLessonEntity &lesson = lessonAt(index);
    if (auto *navigator = locate<RouteNavigator>())
        navigator->push(QStringLiteral("/lessonDetailPage"),
                        {{QStringLiteral("lessonId"), lesson.id.value_or(QString())},
                         {QStringLiteral("selectedDateTime"), lesson.startTime},
                         {QStringLiteral("fromStatistics"), true}});
}

QCoro::Task<bool> LessonListPageLogic::loadMissingMemberData()
{
    QJsonArray ids;
    QSet<qint64> seen;
    bool unreadable = false;
    const QList<NewLessonEntity> lessons = lessonList();
    for (const NewLessonEntity &lesson : lessons) {
        if (!getMemberData(lesson).isEmpty())
            continue;
        bool ok = false;
        // The series' id goes before the lesson's own, so ten lessons of series 7 without records
        // ask for 7 once. An empty id fails to parse too.
        const qint64 id = lesson.recurrenceId.value_or(lesson.id.value_or(QString())).toLongLong(&ok);
        // Left out, its students would go into the workbook as none.
        unreadable = unreadable || !ok;
        if (!ok || seen.contains(id))
            continue;
        seen.insert(id);
        ids.append(id);
    }
    // Nothing is missing, so the export can go on without a request.
    if (ids.isEmpty() && !unreadable)
        co_return true;
    QPointer<LessonListPageLogic> self(this);
    QList<MemberSignItemEntity> items;
    bool loaded = !unreadable;
    if (loaded) {
        try {
            auto request = StatisticsService::memberSignList(QJsonObject{{QStringLiteral("lessonIds"), ids}});
            items = co_await std::move(request);
        } catch (...) {
            loaded = false;
        }
    }
    // Reported before self is checked: this touches no member, so the message appears even if the
    // object went away during the request.
    if (!loaded) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showError(L()->statStudentDataLoadFailed());
        co_return false;
    }
    if (!self)
        co_return false;
    for (const MemberSignItemEntity &item : items) {
        if (!item.lessonId || item.lessonId->isEmpty())
            continue;
        StatisticsResponseV3LessonMemberData row;
        bool ok = false;
        const qint64 id = item.lessonId->toLongLong(&ok);
        if (ok)
            row.lessonId = id;
        row.memberName = item.memberName;
        row.state = item.state;
        if (item.reason)
            row.reason = QJsonValue(*item.reason);
        row.reduceHour = item.reduceHour;
        row.billingType = item.billingType;
        row.subscriptionId = item.subscriptionId;
        // Filed under the id as text, the same kind of key indexLessonMemberData uses.
        m_records[*item.lessonId].append(row);
    }
    // Means the request succeeded; a lesson the reply does not mention still has no records.
    co_return true;
}

QCoro::Task<void> LessonListPageLogic::exportAllLessons()
{
    QPointer<LessonListPageLogic> self(this);
    // Exports what the list shows once its lessons are in.
    while (!m_read->isSet()) {
        // A refresh may replace m_read during the wait, so a local pointer keeps this event alive
        // and the loop then tests the newer one. The first refresh must have run before, as it
        // installs the first event that a read sets.
        const std::shared_ptr<AsyncEvent> read = m_read;
        co_await read->wait();
        if (!self)
            co_return;
    }
    auto load = loadMissingMemberData();
    const bool ready = co_await std::move(load);
    if (!self || !ready)
        co_return;
    auto task = StatisticsLessonExcelExport::exportAndShare(lessonList(), m_records, m_start, m_end);
    co_await std::move(task);
}

#include "moc_lesson_list_page_logic.cpp"
