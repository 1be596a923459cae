/*
 * Answers the timetable paths of the test service from memory: schedules, lessons, rest times, the
 * booking setting and the students' states in each lesson. Lessons are JSON objects listed by
 * schedule id; a series is one entry with a rule, and an occurrence changed through the service
 * becomes a lesson of its own, its old start noted in m_exclusions. The load paths send series
 * unexpanded beside those exclusions. The paths that add, update, move or finish a lesson first
 * check the kinds in the body, then note the change where m_changes is set, and only then alter
 * the stored JSON. Finishing also passes hours or plan uses to m_members, if there is one.
 */
#include "fake_lesson_api.h"

#include "fake_device_api.h"
#include "body_kinds.h"
#include "fake_member_api.h"

#include "core/util/recurrence_expander.h"

#include <QJsonArray>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace {
const QString userId = QStringLiteral("user-1");

// A missing key, or a value that is no whole number, reads as 0, which as a time is the start of
// 1970. Handlers that must not store that check the body's kinds first.
qint64 ms(const QJsonObject &object, const QString &key)
{
    return object.value(key).toInteger();
}

// The rule and recurrenceId decide, not "type". A lesson with a recurrenceId is a single one even
// if it carries a rule, so a changed occurrence is not repeated again.
bool isSeries(const QJsonObject &lesson)
{
    return !lesson.value(u"recurrenceRule").toString().isEmpty()
        && lesson.value(u"recurrenceId").toString().isEmpty();
}

// The last moment of a series, when it ends.
std::optional<qint64> seriesEnd(const QJsonObject &series)
{
    // isDouble() is true of whole numbers too. A missing or null end gives none: a series without
    // end, which firstLoad() includes and rangeLoad() leaves out.
    const QJsonValue end = series.value(u"recurrenceEndData");
    return end.isDouble() ? std::optional<qint64>(end.toInteger()) : std::nullopt;
}

QJsonArray toArray(const QList<QJsonObject> &objects)
{
    QJsonArray array;
    for (const QJsonObject &object : objects)
        array.append(object);
    return array;
}

// The fields shared by single(), series() and changedOccurrence(), which pass type 0, 3 and 2. The
// end is counted from the start: 45 minutes add 2700 seconds. The colour is widened to qint64
// because 0xFF01A1EF, 4278297071, does not fit a signed 32-bit number.
QJsonObject lessonJson(const QDateTime &start, int minutes, const QString &title, int type)
{
    return {{QStringLiteral("startTime"), start.toMSecsSinceEpoch()},
            {QStringLiteral("endTime"), start.addSecs(minutes * 60).toMSecsSinceEpoch()},
            {QStringLiteral("title"), title},
            {QStringLiteral("color"), qint64(0xFF01A1EF)},
            {QStringLiteral("states"), 0},
            {QStringLiteral("type"), type},
            {QStringLiteral("lessonHour"), 1.0},
            {QStringLiteral("userId"), userId}};
}
} // namespace

FakeLessonApi::FakeLessonApi(TestService &service, const FakeDeviceApi &devices)
    : SignedInFake(service, devices)
{
    m_defaultScheduleId = addSchedule(defaultScheduleName, 0xFF01A1EF);
    // addSchedule() writes isDefault as false, so the flag is set afterwards. deleteSchedule()
    // protects this schedule by m_defaultScheduleId, not by the flag.
    m_schedules.first().insert(QStringLiteral("isDefault"), true);

    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    install(QStringLiteral("lesson/firstLoadLessonData"), post,
            [this](const Request &r) { return firstLoad(r); });
    install(QStringLiteral("lesson/getNormalLessonListV4"), post,
            [this](const Request &r) { return rangeLoad(r); });
    // The list is read when a request arrives, not now, so the reply has the schedules as they
    // stand then.
    install(QStringLiteral("schedule/list"), get, [this](const Request &) {
        return TestService::envelope(toArray(m_schedules));
    });
    install(QStringLiteral("schedule/create"), post,
            [this](const Request &r) { return createSchedule(r); });
    install(QStringLiteral("schedule/update"), post,
            [this](const Request &r) { return updateSchedule(r); });
    install(QStringLiteral("schedule/delete"), post,
            [this](const Request &r) { return deleteSchedule(r); });
    install(QStringLiteral("teacherRestTime/list"), get, [this](const Request &) {
        return TestService::envelope(toArray(m_restTimes));
    });
    install(QStringLiteral("teacherRestTime/saveAll"), post,
            [this](const Request &r) { return saveRestTimes(r); });
    install(QStringLiteral("teacherBookingSetting/detail"), get, [this](const Request &) {
        // The data is null until a setting has been saved, so a client can tell "never set" from a
        // setting with empty fields.
        return TestService::envelope(m_bookingSetting ? QJsonValue(*m_bookingSetting) : QJsonValue());
    });
    install(QStringLiteral("teacherBookingSetting/save"), post,
            [this](const Request &r) { return saveBookingSetting(r); });
    install(QStringLiteral("lessonV3/addLesson"), post,
            [this](const Request &r) { return addLessonReply(r); });
    install(QStringLiteral("lesson/updateLessonV2"), post,
            [this](const Request &r) { return updateLesson(r); });
    install(QStringLiteral("lesson/exceptDatetimeCreateNewLesson"), post,
            [this](const Request &r) { return moveOccurrence(r); });
    install(QStringLiteral("lessonV3/detail"), post,
            [this](const Request &r) { return lessonDetail(r); });
    install(QStringLiteral("lessonState/getLessonMemberStateV3"), post,
            [this](const Request &r) { return memberStateList(r); });
    install(QStringLiteral("lessonV3/finish"), post, [this](const Request &r) { return finishLesson(r); });
    installChanges();
    install(QStringLiteral("lessonState/add"), post, [this](const Request &r) { return addStates(r); });
    install(QStringLiteral("lessonState/deleteV2"), post, [this](const Request &r) { return deleteState(r); });
    install(QStringLiteral("lessonState/updateV2"), post, [this](const Request &r) { return updateState(r); });
}

// One counter serves all prefixes, so ids differ in their number as well: "schedule-1" may be
// followed by "rest-2", and the numbers of one prefix can have gaps.
QString FakeLessonApi::nextId(const QString &prefix)
{
    return prefix + QString::number(m_nextId++);
}

QString FakeLessonApi::addSchedule(const QString &name, QRgb color)
{
    const QString id = nextId(QStringLiteral("schedule-"));
    // sortOrder is the list's size before the append, so the first schedule gets 0 and the second
    // 1.
    m_schedules.append({{QStringLiteral("id"), id},
                        {QStringLiteral("userId"), userId},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("color"), qint64(color)},
                        {QStringLiteral("isDefault"), false},
                        {QStringLiteral("sortOrder"), int(m_schedules.size())}});
    return id;
}

// Stores the lesson and gives its id, keeping one it came with. The schedule id is not looked up
// in m_schedules: an unknown one simply gets a list of its own.
QString FakeLessonApi::addLesson(const QString &scheduleId, QJsonObject lesson)
{
    if (!lesson.contains(u"id"))
        lesson.insert(QStringLiteral("id"), nextLessonId());
    QList<QJsonObject> &lessons = m_lessons[scheduleId];
    lessons.append(lesson);
    const QString id = lesson.value(u"id").toString();
    touch(QStringLiteral("lessons"), scheduleId + u'/' + id);
    // An id that already has a place keeps it, so with a duplicate id the earlier lesson goes on
    // being found; a negative position counts as no place and is replaced. The new lesson sits at
    // size() - 1: the third of a schedule is noted at index 2.
    if (const auto hint = m_lessonAt.constFind(id); hint == m_lessonAt.cend() || hint->second < 0)
        m_lessonAt.insert(id, {scheduleId, lessons.size() - 1});
    if (const QString seriesId = lesson.value(u"recurrenceId").toString(); !seriesId.isEmpty())
        m_occurrencesOf[seriesId].insert(id);
    return id;
}

// Kept to the millisecond as given. exclusionsOf() filters and sends these exact values, while
// moveOccurrence() compares them by the whole minute.
void FakeLessonApi::exclude(const QString &seriesId, const QDateTime &start)
{
    m_exclusions[seriesId].append(start.toMSecsSinceEpoch());
}

QJsonObject FakeLessonApi::single(const QDateTime &start, int minutes, const QString &title)
{
    return lessonJson(start, minutes, title, 0);
}

QJsonObject FakeLessonApi::series(const QDateTime &start, int minutes, const QString &rule,
                                  const QString &title, std::optional<QDate> until)
{
    QJsonObject lesson = lessonJson(start, minutes, title, 3);
    lesson.insert(QStringLiteral("recurrenceRule"), rule);
    // The end is the last second of the day in local time, so a lesson at 18:00 on that day still
    // belongs to the series. Without a date the key is left out and the series has no end.
    if (until)
        lesson.insert(QStringLiteral("recurrenceEndData"),
                      QDateTime(*until, QTime(23, 59, 59)).toMSecsSinceEpoch());
    return lesson;
}

// Only builds the lesson. The series still has its own occurrence at the old time until exclude()
// is called for it, so a test that wants a replacement needs both, and addLesson() to store this
// one.
QJsonObject FakeLessonApi::changedOccurrence(const QString &seriesId, const QDateTime &start,
                                             int minutes, const QString &title)
{
    QJsonObject lesson = lessonJson(start, minutes, title, 2);
    lesson.insert(QStringLiteral("recurrenceId"), seriesId);
    return lesson;
}

// A body without a schedule id means the default schedule; an id without lessons gives an empty
// list. The result is a copy, so changing it leaves the stored lessons alone.
QList<QJsonObject> FakeLessonApi::lessonsOf(const QJsonObject &body) const
{
    const QString scheduleId = body.value(u"scheduleId").toString();
    return m_lessons.value(scheduleId.isEmpty() ? m_defaultScheduleId : scheduleId);
}

// Groups the excluded starts by series, both ends of the range included. The times go out as
// decimal text, not as numbers, and a series without an exclusion in the range gets no group at
// all.
QJsonArray FakeLessonApi::exclusionsOf(const QList<QJsonObject> &series, qint64 from, qint64 to) const
{
    QJsonArray groups;
    for (const QJsonObject &lesson : series) {
        const QString id = lesson.value(u"id").toString();
        QJsonArray datetimes;
        for (const qint64 start : m_exclusions.value(id))
            if (start >= from && start <= to)
                datetimes.append(QString::number(start));
        if (!datetimes.isEmpty())
            groups.append(QJsonObject{{QStringLiteral("lessonId"), id},
                                      {QStringLiteral("datetimes"), datetimes}});
    }
    return groups;
}

TestService::Reply FakeLessonApi::firstLoad(const Request &request) const
{
    const QJsonObject body = request.json().toObject();
    const qint64 from = ms(body, QStringLiteral("startTime"));
    const qint64 to = ms(body, QStringLiteral("endTime"));
    QList<QJsonObject> loop;
    QList<QJsonObject> normal;
    for (const QJsonObject &lesson : lessonsOf(body)) {
        if (isSeries(lesson)) {
            // A series without end counts as ending at "from" and so passes. Its start is not
            // compared with "to": a series that begins after the range is sent as well.
            if (seriesEnd(lesson).value_or(from) >= from)
                loop.append(lesson);
        } else if (const qint64 start = ms(lesson, QStringLiteral("startTime"));
                   start >= from && start <= to) {
            normal.append(lesson);
        }
    }
    // The series go out whole, not cut to the range, so their exclusions do too: the widest qint64
    // limits let each one through.
    return TestService::envelope(QJsonObject{
        {QStringLiteral("loopLessonList"), toArray(loop)},
        {QStringLiteral("normalLessonList"), toArray(normal)},
        {QStringLiteral("exceptDatetimeGroupByLessonIds"),
         exclusionsOf(loop, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max())}});
}

TestService::Reply FakeLessonApi::rangeLoad(const Request &request) const
{
    const QJsonObject body = request.json().toObject();
    const qint64 from = ms(body, QStringLiteral("startTime"));
    const qint64 to = ms(body, QStringLiteral("endTime"));
    const bool withSeries = body.value(u"isLoadRecurrenceLesson").toInt() == 1;
    const qint64 seriesFrom = ms(body, QStringLiteral("recurrenceStartDateTime"));
    const qint64 seriesTo = ms(body, QStringLiteral("recurrenceEndDateTime"));
    QList<QJsonObject> lessons;
    QList<QJsonObject> allSeries;
    for (const QJsonObject &lesson : lessonsOf(body)) {
        if (isSeries(lesson)) {
            allSeries.append(lesson);
            const std::optional<qint64> end = seriesEnd(lesson);
            // Sent only on request, and only when the series ended within the half-open span. This
            // fits firstLoad(): if that began at 5000 it gave a series ending at 5000, and a later
            // load with recurrenceEndDateTime 5000 gives those ending up to 4999, so none comes
            // twice.
            if (withSeries && end && *end >= seriesFrom && *end < seriesTo)
                lessons.append(lesson);
        } else if (const qint64 start = ms(lesson, QStringLiteral("startTime"));
                   start >= from && start <= to) {
            lessons.append(lesson);
        }
    }
    // Exclusions are given for each series of the schedule, also those not in this reply, since
    // the client may hold them from an earlier load. Here they are limited to the range asked for.
    return TestService::envelope(QJsonObject{
        {QStringLiteral("lessons"), toArray(lessons)},
        {QStringLiteral("exceptDatetime"), exclusionsOf(allSeries, from, to)}});
}

TestService::Reply FakeLessonApi::createSchedule(const Request &request)
{
    // The default schedule counts towards the limit, and a full list is refused before the body is
    // looked at.
    if (m_schedules.size() >= scheduleLimit)
        return TestService::failure(4102, QStringLiteral("课表数量已达上限"));
    const QJsonObject body = request.json().toObject();
    if (auto wrong = BodyKinds::refused(body, {{u"name", BodyKinds::text}, {u"color", BodyKinds::integer}}))
        return *wrong;
    trackPart();
    // A body without a colour gets 0xFF3B82F6. addSchedule() appends, which is why last() below is
    // the new schedule.
    addSchedule(body.value(u"name").toString(), QRgb(body.value(u"color").toInteger(0xFF3B82F6)));
    return TestService::envelope(m_schedules.last());
}

TestService::Reply FakeLessonApi::updateSchedule(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    if (auto wrong = BodyKinds::refused(body, {{u"name", BodyKinds::text}}))
        return *wrong;
    for (QJsonObject &schedule : m_schedules) {
        // Compared as JSON values, so an id sent as a number does not match the stored text. Only
        // the name is changed; other fields in the body are ignored.
        if (schedule.value(u"id") == body.value(u"id")) {
            trackPart();
            schedule.insert(QStringLiteral("name"), body.value(u"name").toString());
            return TestService::envelope(true);
        }
    }
    return TestService::failure(404, QStringLiteral("课表不存在"));
}

TestService::Reply FakeLessonApi::deleteSchedule(const Request &request)
{
    const QString id = request.json().toObject().value(u"id").toString();
    if (id == m_defaultScheduleId)
        return TestService::failure(400, QStringLiteral("默认课表不能删除"));
    const qsizetype before = m_schedules.size();
    m_schedules.removeIf([&id](const QJsonObject &schedule) { return schedule.value(u"id") == id; });
    // An unchanged size means that no schedule had the id.
    if (m_schedules.size() == before)
        return TestService::failure(404, QStringLiteral("课表不存在"));
    trackPart();
    // The lessons have to be named before their list is dropped, as their ids are read from it.
    // Their places stay in m_lessonAt; findLesson() checks a place before using it and so passes
    // over the old ones.
    for (const QJsonObject &lesson : m_lessons.value(id))
        touch(QStringLiteral("lessons"), id + u'/' + lesson.value(u"id").toString());
    m_lessons.remove(id);
    return TestService::envelope(true);
}

// Replaces the whole list: a rest time missing from the body is gone afterwards, and an empty
// "items" clears them all. Entries without an id get a new one, and the reply carries the ids to
// send next time.
TestService::Reply FakeLessonApi::saveRestTimes(const Request &request)
{
    if (auto wrong = BodyKinds::refused(request.json().toObject(), {{u"items", BodyKinds::list, BodyKinds::object}}))
        return *wrong;
    if (auto wrong = BodyKinds::refused(BodyKinds::wrongFieldInEntries(
            request.json().toObject(), u"items",
            {{u"weekday", BodyKinds::integer}, {u"startMinute", BodyKinds::integer}, {u"endMinute", BodyKinds::integer}})))
        return *wrong;
    // Collected aside and assigned in one go, so m_restTimes changes only after both checks have
    // passed.
    QList<QJsonObject> saved;
    for (const QJsonValue &item : request.json().toObject().value(u"items").toArray()) {
        QJsonObject restTime = item.toObject();
        if (!restTime.contains(u"id"))
            restTime.insert(QStringLiteral("id"), nextId(QStringLiteral("rest-")));
        saved.append(restTime);
    }
    trackPart();
    m_restTimes = saved;
    return TestService::envelope(toArray(m_restTimes));
}

TestService::Reply FakeLessonApi::saveBookingSetting(const Request &request)
{
    QJsonObject setting = request.json().toObject();
    if (auto wrong = BodyKinds::refused(setting, {{u"bookingEnabled", BodyKinds::integer},
                                                  {u"bookingMinAdvanceMinutes", BodyKinds::integer},
                                                  {u"scheduleStartMinute", BodyKinds::integer},
                                                  {u"scheduleEndMinute", BodyKinds::integer}}))
        return *wrong;
    // The setting is stored as sent, not merged with the earlier one: a field left out is not
    // carried over, and a body without an id gets a new id.
    if (!setting.contains(u"id"))
        setting.insert(QStringLiteral("id"), nextId(QStringLiteral("booking-")));
    trackPart();
    m_bookingSetting = setting;
    return TestService::envelope(setting);
}

// Compares local calendar days, not moments: a series that starts on 10 March at 18:00 may end on
// 10 March at 00:00, but not on 9 March. If either value is no number the answer is false, so a
// series without end is not refused.
bool FakeLessonApi::endsBeforeStart(const QJsonValue &startMs, const QJsonValue &end)
{
    if (!startMs.isDouble() || !end.isDouble())
        return false;
    return QDateTime::fromMSecsSinceEpoch(end.toInteger()).date()
           < QDateTime::fromMSecsSinceEpoch(startMs.toInteger()).date();
}

TestService::Reply FakeLessonApi::seriesEndRefused()
{
    return TestService::failure(400, QStringLiteral("重复课程的结束日期不能早于开始日期"));
}

TestService::Reply FakeLessonApi::addLessonReply(const Request &request)
{
    QJsonObject lesson = request.json().toObject();
    using Kind = BodyKinds::Kind;
    // Stored as sent: a lesson without its times is one the timetable never shows.
    if (auto wrong = BodyKinds::refused(lesson, {{u"startTime", Kind::integer | Kind::notNull | Kind::needed},
                                                 {u"endTime", Kind::integer | Kind::notNull | Kind::needed},
                                                 {u"color", Kind::integer}, {u"type", Kind::integer},
                                                 {u"states", Kind::integer}, {u"memberIds", Kind::list, Kind::text}}))
        return *wrong;
    // What it changes: the lesson and its students' states. An id of the client's own may
    // name a lesson already there: left to a comparison of everything.
    if (m_changes && !lesson.contains(u"id"))
        m_changes->track();
    // Asked only of a lesson with a rule, and before anything is stored. It has to read
    // recurrenceEndDate here, because the key is renamed further down.
    if (!lesson.value(u"recurrenceRule").toString().isEmpty()
        && endsBeforeStart(lesson.value(u"startTime"), lesson.value(u"recurrenceEndDate")))
        return seriesEndRefused();
    QString scheduleId = lesson.value(u"scheduleId").toString();
    if (scheduleId.isEmpty())
        scheduleId = m_defaultScheduleId;
    // Stored as the range paths answer: the series end under its reply name, the students
    // as one text.
    lesson.insert(QStringLiteral("recurrenceEndData"), lesson.take(u"recurrenceEndDate"));
    // take() gives undefined for a missing key, and inserting undefined leaves no key, so a lesson
    // sent without a series end is stored without one. The ids ["a","b"] are stored as "a,b",
    // while the list itself goes on to addLessonFor().
    const QJsonValue members = lesson.take(u"memberIds");
    QStringList ids;
    if (members.isArray()) {
        for (const QJsonValue &id : members.toArray())
            ids << id.toString();
        lesson.insert(QStringLiteral("memberIds"), ids.join(QLatin1Char(',')));
    }
    lesson.insert(QStringLiteral("userId"), userId);
    return TestService::envelope(QJsonObject{{QStringLiteral("id"), addLessonFor(scheduleId, lesson, ids)}});
}

// Stores the lesson first, because the students' states are filed under its id. Duplicates and
// empty ids are dropped, so "a", "", "a" makes one state. Each state is made with the lesson's
// hours, 1.0 if it names none.
QString FakeLessonApi::addLessonFor(const QString &scheduleId, const QJsonObject &lesson, QStringList memberIds)
{
    const QString id = addLesson(scheduleId, lesson);
    memberIds.removeDuplicates();
    memberIds.removeAll(QString());
    for (const QString &memberId : std::as_const(memberIds))
        addMemberState(id, newState(memberId, lesson.value(u"lessonHour").toDouble(1.0)));
    return id;
}

// Finds a lesson by the place noted in m_lessonAt, or by walking all lists. The pointer leads into
// m_lessons and may dangle once a lesson is added or a list removed, so take what you need before
// such a change. It is null for an unknown id, and scheduleId is then left as it was.
QJsonObject *FakeLessonApi::findLesson(const QString &id, QString *scheduleId)
{
    // A noted place is only a hint: the list may be gone or shorter by now. It is used only if the
    // lesson there still has this id.
    if (const auto hint = m_lessonAt.constFind(id); hint != m_lessonAt.cend() && hint->second >= 0) {
        const auto list = m_lessons.find(hint->first);
        if (list != m_lessons.end() && hint->second < list->size() && (*list)[hint->second].value(u"id").toString() == id) {
            if (scheduleId)
                *scheduleId = list.key();
            return &(*list)[hint->second];
        }
    }
    // The first found wins, as the walk finds it.
    m_lessonAt.clear();
    // The walk goes on after the lesson is found, so that the places of the others are noted as
    // well and later calls need no walk. An unknown id costs a full walk each time.
    QJsonObject *found = nullptr;
    for (auto it = m_lessons.begin(); it != m_lessons.end(); ++it) {
        for (qsizetype index = 0; index < it->size(); ++index) {
            QJsonObject &lesson = (*it)[index];
            const QString lessonId = lesson.value(u"id").toString();
            if (!m_lessonAt.contains(lessonId))
                m_lessonAt.insert(lessonId, {it.key(), index});
            if (!found && lessonId == id) {
                if (scheduleId)
                    *scheduleId = it.key();
                found = &lesson;
            }
        }
    }
    return found;
}

// Gives a copy, which stays valid whatever happens to the lists. The cast is needed because
// findLesson() may rebuild m_lessonAt; the lessons themselves are not altered.
std::optional<QJsonObject> FakeLessonApi::lesson(const QString &id) const
{
    const QJsonObject *found = const_cast<FakeLessonApi *>(this)->findLesson(id);
    return found ? std::optional<QJsonObject>(*found) : std::nullopt;
}

// The schedule id and the position in its list, good until that list changes.
std::optional<std::pair<QString, qsizetype>> FakeLessonApi::placeOf(const QString &id) const
{
    // Found, its place is the one noted.
    if (!const_cast<FakeLessonApi *>(this)->findLesson(id))
        return std::nullopt;
    return m_lessonAt.value(id);
}

TestService::Reply FakeLessonApi::updateLesson(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    using Kind = BodyKinds::Kind;
    // A null time or colour would be stored as 0; a null series end clears it.
    if (auto wrong = BodyKinds::refused(body, {{u"title", Kind::text}, {u"recurrenceRule", Kind::text},
                                               {u"startTime", Kind::integer | Kind::notNull}, {u"endTime", Kind::integer | Kind::notNull},
                                               {u"color", Kind::integer | Kind::notNull}, {u"recurrenceEndDate", Kind::integer}}))
        return *wrong;
    // What it changes: the lesson alone.
    if (m_changes)
        m_changes->track();
    QString scheduleId;
    QJsonObject *lesson = findLesson(body.value(u"id").toString(), &scheduleId);
    if (!lesson)
        return TestService::failure(404, QStringLiteral("课程不存在"));
    touch(QStringLiteral("lessons"), scheduleId + u'/' + lesson->value(u"id").toString());
    // The check needs the values as they will be after the update, so each comes from the body if
    // sent and from the stored lesson if not. With a stored start on 10 March, a body holding just
    // an end on 9 March is refused before any field is written.
    const QString rule = body.contains(u"recurrenceRule") ? body.value(u"recurrenceRule").toString()
                                                          : lesson->value(u"recurrenceRule").toString();
    const QJsonValue start = body.contains(u"startTime") ? body.value(u"startTime") : lesson->value(u"startTime");
    const QJsonValue end = body.contains(u"recurrenceEndDate") ? body.value(u"recurrenceEndDate")
                                                               : lesson->value(u"recurrenceEndData");
    if (!rule.isEmpty() && endsBeforeStart(start, end))
        return seriesEndRefused();
    for (const QString &key : {QStringLiteral("startTime"), QStringLiteral("endTime"), QStringLiteral("color")})
        if (body.contains(key))
            lesson->insert(key, body.value(key).toInteger());
    // An empty recurrenceRule ends the repetition: isSeries() then takes the lesson for a single
    // one.
    for (const QString &key : {QStringLiteral("title"), QStringLiteral("recurrenceRule")})
        if (body.contains(key))
            lesson->insert(key, body.value(key).toString());
    // Stored under the name the replies use; null clears it.
    const QJsonValue newEnd = body.value(u"recurrenceEndDate");
    // Three cases: a number sets the end, null removes it, and a missing key is undefined, neither
    // number nor null, so the stored end stays.
    if (newEnd.isDouble())
        lesson->insert(QStringLiteral("recurrenceEndData"), newEnd.toInteger());
    else if (newEnd.isNull())
        lesson->remove(QStringLiteral("recurrenceEndData"));
    return TestService::envelope(true);
}

// Whether the rule puts an occurrence in the minute of startMs. Seconds are cut off: 18:00:25 is
// looked up in the window from 18:00:00 to 18:01:00. Exclusions are not considered here;
// moveOccurrence() checks them itself.
bool FakeLessonApi::hasOccurrence(const QJsonObject &series, qint64 startMs)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs);
    const QDateTime minute(start.date(), QTime(start.time().hour(), start.time().minute()));
    // The series end is compared by day, so an occurrence on the last day counts even if it starts
    // later than the time of day stored in the end.
    if (endsBeforeStart(startMs, series.value(u"recurrenceEndData")))
        return false;
    return !RecurrenceExpander::occurrences(series.value(u"recurrenceRule").toString(),
                                            QDateTime::fromMSecsSinceEpoch(ms(series, QStringLiteral("startTime"))),
                                            minute, minute.addSecs(60))
                .isEmpty();
}

// Takes one occurrence out of a series and stores a single lesson in its place, whether moved,
// changed or deleted. The refusals come before the first change to the stored lessons, so a
// refused request leaves both the series and its exclusions as they were.
TestService::Reply FakeLessonApi::moveOccurrence(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    using Kind = BodyKinds::Kind;
    // Read as an object, another kind would be none and the occurrence moved to 1970.
    if (auto wrong = BodyKinds::refused(body, {{u"needExceptDatetime", Kind::integer | Kind::notNull | Kind::needed},
                                               {u"newLesson", Kind::object | Kind::notNull | Kind::needed}}))
        return *wrong;
    if (auto wrong = BodyKinds::refused(body.value(u"newLesson").toObject(),
                                        {{u"startTime", Kind::integer | Kind::notNull | Kind::needed},
                                         {u"endTime", Kind::integer | Kind::notNull | Kind::needed}, {u"title", Kind::text},
                                         {u"color", Kind::integer}, {u"states", Kind::integer}, {u"lessonHour", Kind::number}}))
        return *wrong;
    // What it changes: the new occurrence, its students' states, and the series' exclusions.
    if (m_changes)
        m_changes->track();
    const QString seriesId = body.value(u"recurrentLessonId").toString();
    QString scheduleId;
    const QJsonObject *series = findLesson(seriesId, &scheduleId);
    if (!series || !isSeries(*series))
        return TestService::failure(404, QStringLiteral("课程不存在"));
    const QJsonValue excepted = body.value(u"needExceptDatetime");
    if (!excepted.isDouble())
        return TestService::failure(400, QStringLiteral("参数错误"));
    // Moved, deleted or changed before: a second exception would leave two lessons in its place.
    const qint64 minuteMs = 60 * 1000;
    const qint64 occurrence = excepted.toInteger();
    // The division drops seconds and milliseconds: 120000 and 179999 both give minute 2, 180000
    // gives 3. So an occurrence named a few seconds off is still recognised as done.
    for (const qint64 done : m_exclusions.value(seriesId))
        if (done / minuteMs == occurrence / minuteMs)
            return TestService::failure(409, QStringLiteral("该节课已修改或删除"));
    if (!hasOccurrence(*series, occurrence))
        return TestService::failure(404, QStringLiteral("该节课不在重复课程中"));
    const QJsonObject sent = body.value(u"newLesson").toObject();
    // Starts from a copy of the series, so fields the client did not send, such as the colour,
    // carry over. The copy is also needed because addLesson() below may move the list that series
    // points into. Without the rule and with a recurrenceId it is no longer a series to
    // isSeries().
    QJsonObject moved = *series;
    moved.remove(QStringLiteral("recurrenceRule"));
    moved.remove(QStringLiteral("recurrenceEndData"));
    moved.insert(QStringLiteral("id"), nextLessonId());
    moved.insert(QStringLiteral("recurrenceId"), seriesId);
    moved.insert(QStringLiteral("type"), 2);
    moved.insert(QStringLiteral("startTime"), sent.value(u"startTime").toInteger());
    moved.insert(QStringLiteral("endTime"), sent.value(u"endTime").toInteger());
    // Set to 0 first so that the series' own value does not carry over; a value sent in newLesson
    // replaces it in the loop below.
    moved.insert(QStringLiteral("states"), 0);
    for (const QString &key : {QStringLiteral("title"), QStringLiteral("color"), QStringLiteral("states"),
                               QStringLiteral("lessonHour")})
        if (!sent.value(key).isNull() && !sent.value(key).isUndefined())
            moved.insert(key, sent.value(key));
    // Without this the series would still show the occurrence at its old time, beside the new
    // lesson.
    m_exclusions[seriesId].append(body.value(u"needExceptDatetime").toInteger());
    // A deleted occurrence has nobody in it.
    if (moved.value(u"states").toInt() != 4)
        copyStudents(seriesId, moved.value(u"id").toString(), moved.value(u"lessonHour").toDouble(1.0));
    addLesson(scheduleId, moved);
    return TestService::envelope(moved);
}

// Unlike in a lesson, the colour is text here: 0xFF01A1EF becomes "4278297071". "process" equals
// the hours only for a student who is signed in, and is 0 otherwise.
QJsonObject FakeLessonApi::memberState(const QString &memberId, const QString &name, QRgb color,
                                       bool signedIn, double reduceHour)
{
    return {{QStringLiteral("memberId"), memberId},
            {QStringLiteral("name"), name},
            {QStringLiteral("color"), QString::number(color)},
            {QStringLiteral("state"), signedIn},
            {QStringLiteral("reduceHour"), reduceHour},
            {QStringLiteral("total"), 20.0},
            {QStringLiteral("process"), signedIn ? reduceHour : 0.0},
            {QStringLiteral("billingType"), 0},
            {QStringLiteral("isDeleted"), 0}};
}

// Files the state under the lesson and notes the lesson under its student, so both directions can
// be looked up. A lessonId already in the state is overwritten, an id is kept. Whether the lesson
// exists is not checked.
QString FakeLessonApi::addMemberState(const QString &lessonId, QJsonObject state)
{
    if (!state.contains(u"id"))
        state.insert(QStringLiteral("id"), nextId(QStringLiteral("state-")));
    state.insert(QStringLiteral("lessonId"), lessonId);
    m_lessonsOfMember[state.value(u"memberId").toString()].insert(lessonId);
    m_states[lessonId].append(state);
    touch(QStringLiteral("memberStates"), lessonId);
    return state.value(u"id").toString();
}

TestService::Reply FakeLessonApi::lessonDetail(const Request &request) const
{
    // The lesson id comes from the query here, although the path is a POST; memberStateList()
    // reads it from the JSON body.
    const QString lessonId = request.query.queryItemValue(QStringLiteral("lessonId"));
    const std::optional<QJsonObject> found = lesson(lessonId);
    if (!found)
        return TestService::failure(404, QStringLiteral("课程不存在"));
    return TestService::envelope(QJsonObject{
        {QStringLiteral("lesson"), *found},
        {QStringLiteral("lessonMemberStateEntities"), statesWithFigures(lessonId)}});
}

TestService::Reply FakeLessonApi::memberStateList(const Request &request) const
{
    const QString lessonId = request.json().toObject().value(u"lessonId").toString();
    // Tells an unknown lesson, refused, from one without students, which gets an empty list.
    if (!lesson(lessonId))
        return TestService::failure(404, QStringLiteral("课程不存在"));
    return TestService::envelope(statesWithFigures(lessonId));
}

// The figures are asked for at each reply and go only into that reply; the stored states stay
// without them. With no m_members the states are sent as stored.
QJsonArray FakeLessonApi::statesWithFigures(const QString &lessonId) const
{
    QJsonArray states;
    for (const QJsonObject &state : m_states.value(lessonId))
        states.append(m_members ? m_members->withFigures(state) : state);
    return states;
}

// Marks a lesson as finished, writes the attendance into its students' states and charges those
// present, by hours or by plan. The refusals come before the first write, so a refused request
// charges nobody.
TestService::Reply FakeLessonApi::finishLesson(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    const QString lessonId = body.value(u"lessonId").toString();
    if (auto wrong = BodyKinds::refused(body, {{u"lessonMemberList", BodyKinds::list, BodyKinds::object}}))
        return *wrong;
    // The app sends the attendance as 1 or 0; read as a whole number, anything else is absent.
    if (auto wrong = BodyKinds::refused(BodyKinds::wrongFieldInEntries(
            body, u"lessonMemberList",
            {{u"state", BodyKinds::integer}, {u"billingType", BodyKinds::integer}, {u"reduceHour", BodyKinds::number}})))
        return *wrong;
    // What it changes: the lesson, its states, and the students' hours or plans it names.
    if (m_changes)
        m_changes->track();
    QString scheduleId;
    QJsonObject *lesson = findLesson(lessonId, &scheduleId);
    if (!lesson)
        return TestService::failure(404, QStringLiteral("课程不存在"));
    // A series stands for many lessons; marking it would finish them all. The occurrence has to be
    // made a lesson of its own first, as moveOccurrence() does.
    if (isSeries(*lesson))
        return TestService::failure(400, QStringLiteral("循环课程需先生成单节课程"));
    // A second post would deduct twice.
    if (lesson->value(u"states").toInt() == 1)
        return TestService::failure(409, QStringLiteral("课程已完成"));
    touch(QStringLiteral("lessons"), scheduleId + u'/' + lessonId);
    touch(QStringLiteral("memberStates"), lessonId);
    lesson->insert(QStringLiteral("states"), 1);
    const QDate lessonDay = QDateTime::fromMSecsSinceEpoch(ms(*lesson, QStringLiteral("startTime"))).date();
    QList<QJsonObject> &states = m_states[lessonId];
    for (const QJsonValue &value : body.value(u"lessonMemberList").toArray()) {
        const QJsonObject item = value.toObject();
        // Matched by the state's own id, not by the student's. An entry that fits no state is
        // skipped and the rest still count; states the body does not name stay as they are.
        const auto state = std::find_if(states.begin(), states.end(), [&item](const QJsonObject &s) {
            return s.value(u"id") == item.value(u"id");
        });
        if (state == states.end())
            continue;
        const bool signedIn = item.value(u"state").toInt() == 1;
        const bool bySubscription = item.value(u"billingType").toInt() == 1;
        // A plan is charged by use, not by hours: billingType 1 with reduceHour 2 stores 0 hours
        // and records one use, while billingType 0 with 1.5 stores and deducts 1.5.
        const double hours = bySubscription ? 0.0 : item.value(u"reduceHour").toDouble();
        const QJsonValue subscriptionId = item.value(u"subscriptionId");
        state->insert(QStringLiteral("state"), signedIn);
        // Inserting undefined removes the key, so an entry without a reason clears one stored
        // earlier.
        state->insert(QStringLiteral("reason"), item.value(u"reason"));
        state->insert(QStringLiteral("reduceHour"), hours);
        state->insert(QStringLiteral("billingType"), bySubscription ? 1 : 0);
        state->insert(QStringLiteral("subscriptionId"), bySubscription ? subscriptionId : QJsonValue());
        // An absent student's state keeps the hours written above, but nothing is charged for
        // them.
        if (!signedIn || !m_members)
            continue;
        const QString memberId = state->value(u"memberId").toString();
        if (bySubscription) {
            // The plan id may come as text or as a number: "42" and 42 both give 42, and text that
            // is no number gives 0.
            const qint64 planId = subscriptionId.isString() ? subscriptionId.toString().toLongLong()
                                                            : subscriptionId.toInteger();
            m_members->recordUse(planId, lessonDay);
        } else {
            m_members->deduct(memberId, hours);
        }
    }
    return TestService::envelope(true);
}
