// The timetable of the test service as one JSON object, for a service that outlives its process.
#include "fake_lesson_api.h"
#include "json_in_key_order.h"

#include <QJsonArray>

namespace {
// Gives QJsonArray a plain list of objects in the same order, so positions in the stored array
// match those in the live list.
QJsonArray arrayOf(const QList<QJsonObject> &objects)
{
    QJsonArray array;
    for (const QJsonObject &object : objects)
        array.append(object);
    return array;
}

// Anything that is no array gives an empty list, so a key absent from the stored state restores as
// empty. Items that are no objects are dropped.
QList<QJsonObject> objectsOf(const QJsonValue &value)
{
    QList<QJsonObject> objects;
    for (const QJsonValue &item : value.toArray())
        if (item.isObject())
            objects.append(item.toObject());
    return objects;
}

// T is taken from the hash, so one helper serves the lists of objects as well as the lists of
// start times.
template <class T, class Convert>
QJsonObject mapOf(const QHash<QString, QList<T>> &lists, Convert convert)
{
    return jsonObjectInKeyOrder(lists, convert);
}
} // namespace

// Without records the lesson lists go out empty and memberStates as an empty object, while
// schedules, exclusions and rest times are written in full. A single lesson, or one lesson's
// states, can then be had from record().
QJsonObject FakeLessonApi::state(bool withRecords) const
{
    const auto lessons = [withRecords](const QList<QJsonObject> &list) { return withRecords ? arrayOf(list) : QJsonArray(); };
    return {{QStringLiteral("nextId"), m_nextId},
            {QStringLiteral("defaultScheduleId"), m_defaultScheduleId},
            {QStringLiteral("schedules"), arrayOf(m_schedules)},
            {QStringLiteral("lessons"), mapOf(m_lessons, lessons)},
            {QStringLiteral("exclusions"), mapOf(m_exclusions, [](const QList<qint64> &starts) {
                 QJsonArray array;
                 for (const qint64 start : starts)
                     array.append(start);
                 return array;
             })},
            {QStringLiteral("memberStates"), withRecords ? mapOf(m_states, arrayOf) : QJsonObject()},
            {QStringLiteral("restTimes"), arrayOf(m_restTimes)},
            {QStringLiteral("bookingSetting"), m_bookingSetting ? QJsonValue(*m_bookingSetting) : QJsonValue()}};
}

// Replaces what was held before. The lists come first, then the lookups built from them.
void FakeLessonApi::restore(const QJsonObject &state)
{
    m_nextId = state.value(u"nextId").toInt(1);
    m_defaultScheduleId = state.value(u"defaultScheduleId").toString();
    m_schedules = objectsOf(state.value(u"schedules"));
    m_lessons.clear();
    const QJsonObject lessons = state.value(u"lessons").toObject();
    for (auto it = lessons.begin(); it != lessons.end(); ++it)
        m_lessons.insert(it.key(), objectsOf(it.value()));
    m_exclusions.clear();
    const QJsonObject exclusions = state.value(u"exclusions").toObject();
    for (auto it = exclusions.begin(); it != exclusions.end(); ++it) {
        // Taking the entry by key creates it even when the stored array is empty, so a schedule
        // without exclusions keeps its key.
        QList<qint64> &starts = m_exclusions[it.key()];
        for (const QJsonValue &start : it.value().toArray())
            starts.append(start.toInteger());
    }
    m_states.clear();
    const QJsonObject states = state.value(u"memberStates").toObject();
    for (auto it = states.begin(); it != states.end(); ++it)
        m_states.insert(it.key(), objectsOf(it.value()));
    m_restTimes = objectsOf(state.value(u"restTimes"));
    // Both are hints into the lists just replaced. They must not outlive them; findState() refills
    // m_stateAt at its next full walk.
    m_lessonAt.clear();
    m_stateAt.clear();
    indexRecords();
    // state() writes null for an unset booking setting, and whatever is no object comes back as
    // unset.
    const QJsonValue booking = state.value(u"bookingSetting");
    m_bookingSetting = booking.isObject() ? std::optional<QJsonObject>(booking.toObject()) : std::nullopt;
}

// Builds two reverse lookups from nothing: series to its lesson ids, and member to the lessons
// holding his states. It has to run after m_lessons and m_states are filled. Lessons without a
// recurrenceId belong to no series and are passed over.
void FakeLessonApi::indexRecords()
{
    m_occurrencesOf.clear();
    for (const QList<QJsonObject> &lessons : std::as_const(m_lessons))
        for (const QJsonObject &lesson : lessons)
            if (const QString seriesId = lesson.value(u"recurrenceId").toString(); !seriesId.isEmpty())
                m_occurrencesOf[seriesId].insert(lesson.value(u"id").toString());
    m_lessonsOfMember.clear();
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it)
        for (const QJsonObject &state : it.value())
            m_lessonsOfMember[state.value(u"memberId").toString()].insert(it.key());
}

// A lesson is asked for as "schedule/lesson", a lesson's states by the bare lesson id. No value
// means that there is no such record or that the key is not kept singly.
std::optional<RecordChanges::Record> FakeLessonApi::record(const QString &key, const QString &id) const
{
    if (key == u"memberStates") {
        const auto states = m_states.constFind(id);
        return states == m_states.cend() ? std::nullopt : std::optional<RecordChanges::Record>({arrayOf(*states), {}, {}});
    }
    // Cut at the first slash: "7/42" gives schedule "7" and lesson "42".
    const qsizetype slash = id.indexOf(u'/');
    if (key != u"lessons" || slash < 0)
        return std::nullopt;
    const QString scheduleId = id.left(slash);
    const QString lessonId = id.mid(slash + 1);
    const auto list = m_lessons.constFind(scheduleId);
    if (list == m_lessons.cend())
        return std::nullopt;
    qsizetype index = -1;
    const auto hint = m_lessonAt.constFind(lessonId);
    // A negative position notes that the lesson is not in this schedule, which spares the walk.
    if (hint != m_lessonAt.cend() && hint->first == scheduleId && hint->second < 0)
        return std::nullopt;
    // The hint may be out of date, so it counts only if the position exists and still holds this
    // id. Otherwise the list is searched.
    if (hint != m_lessonAt.cend() && hint->first == scheduleId && hint->second < list->size()
        && list->at(hint->second).value(u"id").toString() == lessonId) {
        index = hint->second;
    } else {
        for (qsizetype at = 0; at < list->size() && index < 0; ++at)
            if (list->at(at).value(u"id").toString() == lessonId)
                index = at;
    }
    if (index < 0)
        return std::nullopt;
    // The neighbours fix the lesson's place. In schedule 7 with lessons 41, 42, 43, lesson 42 gets
    // "7/41" and "7/43"; lesson 41 has an empty one before it.
    const auto idAt = [&](qsizetype at) {
        return at < 0 || at >= list->size() ? QString() : scheduleId + u'/' + list->at(at).value(u"id").toString();
    };
    return RecordChanges::Record{list->at(index), idAt(index - 1), idAt(index + 1)};
}
